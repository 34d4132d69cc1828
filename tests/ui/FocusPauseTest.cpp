#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/ui/Widgets.h"
#include "game/run/GameManager.h"
#include "game/runner/Norrik.h"
#include "game/ui/CircularTimer.h"
#include "tests/support/GameFixture.h"

namespace {

using game::CircularTimer;
using game::GameManager;
using Kind = eng::InputEvent::Kind;

eng::InputEvent App(Kind kind, bool flag) {
  eng::InputEvent e;
  e.kind = kind;
  e.flag = flag;
  return e;
}

// The ways the game goes away and comes back: a window losing its focus, a window minimised (or hidden)
// and restored, a browser tab hidden and shown (focus and pause together, as the page raises them).
struct Away {
  const char* name;
  std::vector<eng::InputEvent> leave, back;
};
const std::vector<Away> kAways = {
    {"focus", {App(Kind::ApplicationFocus, false)}, {App(Kind::ApplicationFocus, true)}},
    {"minimised", {App(Kind::ApplicationPause, true)}, {App(Kind::ApplicationPause, false)}},
    {"tab hidden",
     {App(Kind::ApplicationFocus, false), App(Kind::ApplicationPause, true)},
     {App(Kind::ApplicationPause, false), App(Kind::ApplicationFocus, true)}},
};

// A run on the real game scene while the game is away from the player.
class FocusPauseTest : public GameFixture {
 protected:
  bool Shown(const std::string& name) { return world().Find(name) != nullptr; }
  game::Norrik* Runner() { return world().FindObjectOfType<game::Norrik>(); }
  CircularTimer* ContinueDial() { return Find<CircularTimer>("DeathDial"); }
  void Send(const std::vector<eng::InputEvent>& events) {
    for (const auto& e : events) engine->QueueInput(e);
  }
  void StartRun() {
    Boot(1);
    Frames(2);
    Tap("PlayButton");
    Seconds(1.0f);
    ASSERT_TRUE(Shown("RunningPanel"));
  }
  // Dies and waits for the continue offer.
  void DieAndOffer() {
    Runner()->Die();
    Seconds(3.1f);
    ASSERT_TRUE(Shown("ContinueLayer"));
  }
};

TEST_F(FocusPauseTest, ARunPausesAndWaitsForThePlayerToResume) {
  for (const Away& a : kAways) {
    SCOPED_TRACE(a.name);
    StartRun();
    const float metric = Runner()->runMetric;
    Send(a.leave);
    Frames(1);
    EXPECT_TRUE(Shown("PausePanel"));
    EXPECT_FALSE(Shown("RunningPanel"));
    EXPECT_EQ(world().time.timeScale, 0.0f);
    for (const auto& s : Runner()->audioSources) {
      if (s && s->isPlaying()) {
        EXPECT_TRUE(s->paused()) << s->gameObject()->name;
      }
    }
    Seconds(5.0f);
    Send(a.back);
    Seconds(5.0f);
    EXPECT_TRUE(Shown("PausePanel")) << "coming back does not resume by itself";
    EXPECT_NEAR(Runner()->runMetric, metric, 1.0f) << "the run went on while away";

    Tap("ResumeButton");
    Seconds(3.2f);
    EXPECT_TRUE(Shown("RunningPanel"));
    EXPECT_GT(world().time.timeScale, 0.0f);
  }
}

TEST_F(FocusPauseTest, ACountdownUnderWayGoesBackToThePausePanel) {
  StartRun();
  Tap("PauseButton");
  Tap("ResumeButton");
  Seconds(1.0f);
  ASSERT_TRUE(Shown("ResumeDial"));
  Send(kAways[0].leave);
  Seconds(4.0f);
  EXPECT_TRUE(Shown("PausePanel"));
  EXPECT_FALSE(Shown("ResumeDial"));
  EXPECT_EQ(world().time.timeScale, 0.0f) << "the countdown ended behind the pause panel";
  Send(kAways[0].back);
  Tap("ResumeButton");
  Seconds(3.2f);
  EXPECT_TRUE(Shown("RunningPanel"));
  EXPECT_GT(world().time.timeScale, 0.0f);
  EXPECT_TRUE(world().Find("PauseButton")->GetComponent<eng::Button>()->interactable);
}

TEST_F(FocusPauseTest, TheMenuStaysTheMenu) {
  Frames(2);
  Send(kAways[2].leave);
  Frames(2);
  EXPECT_TRUE(Shown("MenuPanel"));
  EXPECT_FALSE(Shown("PausePanel"));
}

TEST_F(FocusPauseTest, TheContinueOfferHoldsWhileAway) {
  for (const Away& a : kAways) {
    SCOPED_TRACE(a.name);
    StartRun();
    DieAndOffer();
    CircularTimer* dial = ContinueDial();
    const float at = dial->CurrentTime();
    ASSERT_GT(dial->duration - at, 1.0f);
    Send(a.leave);
    Seconds(2.0f * dial->duration);
    EXPECT_NEAR(dial->CurrentTime(), at, 0.02f);
    EXPECT_TRUE(Shown("ContinueLayer"));
    Send(a.back);
    Seconds(0.5f);
    EXPECT_NEAR(dial->CurrentTime(), at + 0.5f, 0.05f) << "it goes on once back";
  }
}

// A hidden browser tab gets no frames: the page's events for hiding and showing come in the first frame
// after, whose real time holds all the time the tab was hidden.
TEST_F(FocusPauseTest, TheFrameThatBringsAHiddenTabBackDoesNotRunTheOfferOut) {
  StartRun();
  DieAndOffer();
  CircularTimer* dial = ContinueDial();
  const float at = dial->CurrentTime();
  Send(kAways[2].leave);
  Send(kAways[2].back);
  engine->Step(60.0f);
  EXPECT_NEAR(dial->CurrentTime(), at, 0.02f);
  EXPECT_TRUE(Shown("ContinueLayer"));
  Frames(1);
  EXPECT_GT(dial->CurrentTime(), at);
}

// A death just before the game goes away brings the offer up while away: it waits for the player.
TEST_F(FocusPauseTest, AnOfferThatComesUpWhileAwayWaits) {
  StartRun();
  Runner()->Die();
  Frames(1);
  Send(kAways[0].leave);
  Seconds(3.1f + 10.0f);
  ASSERT_TRUE(Shown("ContinueLayer"));
  CircularTimer* dial = ContinueDial();
  EXPECT_LT(dial->CurrentTime(), 0.1f);
  Send(kAways[0].back);
  Seconds(1.0f);
  EXPECT_NEAR(dial->CurrentTime(), 1.0f, 0.1f);
}

}  // namespace
