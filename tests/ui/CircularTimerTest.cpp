/*
 * Checks a round timer dial frame by frame: its fill, end caps, colours, text and finish callback,
 * and how it pauses, stops and restarts. The fixture puts one three-second dial with its parts on
 * a bare world; a test sets options, runs a fresh count for an exact time in a single frame and
 * reads the parts back. A running dial redraws itself as frames pass, while a paused one keeps its
 * last picture. The last tests add components that act on dials from outside, one redrawing them
 * and one starting, pausing and stopping them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/services/KeyValueStore.h"
#include "game/ui/CircularTimer.h"
#include "game/ui/EditMode.h"
#include "game/ui/GameManager2.h"

namespace {

using game::CircularTimer;
using game::CountType;
using game::FillDirection;
using game::FillType;

// One dial with every part, on a bare world; frames are stepped with exact real durations.
class DialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store = eng::MakeMemoryStore();
    engine = std::make_unique<eng::Engine>(1, store.get());
    eng::World& w = engine->world();
    root = w.CreateObject("Dial");
    fill = Part("Fill");
    fill->radial = true;
    head = Part("HeadCap");
    tail = Part("TailCap");
    background = Part("Background");
    text = w.CreateObject("Seconds", &root->transform)->AddComponent<eng::Text>();
    // A marker the dial would not write itself, so a test with the text turned off can find it
    // intact.
    text->text = "untouched";
    dial = root->AddComponent<CircularTimer>();
    // The expected fills, angles and texts in the tests are worked out from these three seconds.
    dial->duration = 3.0f;
    dial->fillSettings.fillImage = fill;
    dial->fillSettings.headCapImage = head;
    dial->fillSettings.tailCapImage = tail;
    dial->fillSettings.color = {1.0f, 0.5f, 0.0f, 1.0f};
    dial->backgroundSettings.backgroundImage = background;
    dial->textSettings.text = text;
    dial->textSettings.enabled = true;
    dial->textSettings.countType = CountType::countDown;
    dial->didFinishedTimerTime.push_back([this] { ++finished; });
  }

  eng::Image* Part(const char* name) {
    return engine->world().CreateObject(name, &root->transform)->AddComponent<eng::Image>();
  }
  void Step(float seconds) { engine->Step(seconds); }
  // A fresh count, then the given real time in one frame.
  void CountFor(float seconds) {
    // StartTimer continues from the time reached, so without the stop each case of a loop would
    // add to the one before.
    dial->StopTimer();
    dial->StartTimer();
    Step(seconds);
  }

  std::unique_ptr<eng::KeyValueStore> store;
  std::unique_ptr<eng::Engine> engine;
  eng::GameObject* root = nullptr;
  eng::Image *fill = nullptr, *head = nullptr, *tail = nullptr, *background = nullptr;
  eng::Text* text = nullptr;
  CircularTimer* dial = nullptr;
  int finished = 0;
};

// fillUp starts full and empties, 1 - t / 3; fillDown starts empty and fills, t / 3. Smooth shows
// that share as it is, tick rounds it to tenths: at 0.3 s fillUp gives 0.9, and at 0.1 s
// fillDown's 0.033 becomes 0.
TEST_F(DialTest, FillFollowsDirectionAndType) {
  struct Case {
    FillType type;
    FillDirection direction;
    float at;
    float fill;
  };
  const Case cases[] = {
      {FillType::tick, FillDirection::fillUp, 0.1f, 1.0f},  // 0.967 rounds up to a whole dial
      {FillType::tick, FillDirection::fillUp, 0.3f, 0.9f},
      {FillType::tick, FillDirection::fillUp, 1.5f, 0.5f},
      {FillType::tick, FillDirection::fillUp, 2.25f, 0.2f},    // 0.25: the tie goes to the even tenth
      {FillType::tick, FillDirection::fillDown, 2.25f, 0.8f},  // 0.75: the tie goes to the even tenth
      {FillType::smooth, FillDirection::fillUp, 0.1f, 29.0f / 30.0f},
      {FillType::smooth, FillDirection::fillDown, 0.75f, 0.25f},
      {FillType::tick, FillDirection::fillDown, 0.1f, 0.0f},
  };
  for (const Case& c : cases) {
    dial->fillSettings.fillType = c.type;
    dial->fillSettings.fillDirection = c.direction;
    CountFor(c.at);
    EXPECT_NEAR(fill->fillAmount, c.fill, 1e-5f)
        << "type " << int(c.type) << " direction " << int(c.direction) << " at " << c.at;
  }
}

TEST_F(DialTest, StopResetsFillForItsDirection) {
  dial->fillSettings.fillDirection = FillDirection::fillUp;
  CountFor(1.0f);
  dial->StopTimer();
  EXPECT_EQ(fill->fillAmount, 1.0f);
  EXPECT_EQ(dial->CurrentTime(), 0.0f);
  EXPECT_TRUE(dial->isPaused);
  dial->fillSettings.fillDirection = FillDirection::fillDown;
  // The dial is already stopped; a second stop still sets the fill anew, now for the other
  // direction.
  dial->StopTimer();
  EXPECT_EQ(fill->fillAmount, 0.0f);
}

TEST_F(DialTest, CapsFollowTheArc) {
  dial->fillSettings.capEnabled = true;
  dial->fillSettings.fillType = FillType::smooth;
  dial->StopTimer();  // full arc
  // A paused dial does not redraw itself, so the caps are brought up to date by hand.
  dial->UpdateUI();
  EXPECT_TRUE(head->enabled());
  EXPECT_TRUE(tail->enabled());
  EXPECT_NEAR(tail->transform().localEulerAngles().z, 0.0f, 0.01f);
  CountFor(1.5f);  // half
  // 1.5 of 3 s leaves half the arc, 0.5 * 360 = 180 degrees; a full arc comes round to 0.
  EXPECT_NEAR(tail->transform().localEulerAngles().z, 180.0f, 0.01f);
  EXPECT_NEAR(tail->transform().localEulerAngles().x, 0.0f, 1e-3f);
  Step(1.5f);  // empty: the count ends
  EXPECT_EQ(fill->fillAmount, 0.0f);
  EXPECT_FALSE(head->enabled());
  EXPECT_FALSE(tail->enabled());

  dial->fillSettings.capEnabled = false;
  // Five sixths of the arc is left here, so the caps are off because of the setting and not for
  // want of an arc.
  CountFor(0.5f);
  EXPECT_FALSE(head->enabled());
  EXPECT_FALSE(tail->enabled());
}

TEST_F(DialTest, ColoursAndBackgroundAreRedrawn) {
  dial->textSettings.color = {0.0f, 1.0f, 0.0f, 1.0f};
  dial->backgroundSettings.enabled = true;
  dial->backgroundSettings.color = {0.2f, 0.2f, 0.2f, 1.0f};
  CountFor(0.2f);
  for (eng::Image* img : {fill, head, tail}) EXPECT_EQ(img->color, dial->fillSettings.color);
  EXPECT_EQ(text->color, dial->textSettings.color);
  EXPECT_EQ(background->color, dial->backgroundSettings.color);
  EXPECT_TRUE(background->gameObject()->activeSelf());
  dial->backgroundSettings.enabled = false;
  Step(0.1f);
  EXPECT_FALSE(background->gameObject()->activeSelf());
}

// Whole seconds round halves away from zero, unlike the tick fill's ties to even: 2.5 left reads
// 3. With `millisecond` set the text has two decimals, that is hundredths.
TEST_F(DialTest, TextShowsElapsedOrLeftInFixedFormats) {
  struct Case {
    CountType type;
    bool millisecond;
    float at;
    const char* shown;
  };
  const Case cases[] = {
      {CountType::countDown, false, 0.01f, "3"},
      {CountType::countDown, false, 1.5f, "2"},  // 1.5 left: halves away from zero
      {CountType::countDown, false, 0.5f, "3"},  // 2.5 left
      {CountType::countDown, false, 2.7f, "0"},
      {CountType::countDown, false, 5.0f, "0"},  // the end state
      {CountType::countUp, false, 1.2f, "1"},
      {CountType::countUp, true, 1.2f, "1.20"},
      {CountType::countUp, true, 0.125f, "0.13"},  // an exact binary half of a hundredth
      {CountType::countDown, true, 0.5f, "2.50"},
  };
  for (const Case& c : cases) {
    dial->textSettings.countType = c.type;
    dial->textSettings.millisecond = c.millisecond;
    CountFor(c.at);
    EXPECT_EQ(text->text, c.shown) << "at " << c.at << " type " << int(c.type) << " ms " << c.millisecond;
  }
}

TEST_F(DialTest, DisabledTextIsHiddenAndNotWritten) {
  dial->textSettings.enabled = false;
  CountFor(1.0f);
  EXPECT_FALSE(text->gameObject()->activeSelf());
  EXPECT_EQ(text->text, "untouched");
  dial->textSettings.enabled = true;
  Step(0.1f);
  EXPECT_TRUE(text->gameObject()->activeSelf());
  EXPECT_EQ(text->text, "2");
}

TEST_F(DialTest, CountsRealTimeWhileTheGameIsFrozen) {
  // Scaled time stands still at 0, so the half second below can only come from the real frame
  // time.
  engine->world().time.timeScale = 0.0f;
  CountFor(0.5f);
  EXPECT_FLOAT_EQ(dial->CurrentTime(), 0.5f);
}

TEST_F(DialTest, FinishingFiresOnceAndStays) {
  CountFor(2.0f);
  EXPECT_EQ(finished, 0);
  // 2 + 10 s overshoots: the time is held at the duration, 3, and the dial pauses, so a further
  // frame must not fire the callback again.
  Step(10.0f);  // longer than the time left: the count ends in this frame
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(dial->CurrentTime(), 3.0f);
  EXPECT_TRUE(dial->isPaused);
  EXPECT_EQ(fill->fillAmount, 0.0f);
  EXPECT_EQ(text->text, "0");
  Step(1.0f);
  EXPECT_EQ(finished, 1);

  // StartTimer alone on a finished dial finishes it again on the next frame.
  dial->StartTimer();
  // The time still stands at 3, since StartTimer doesn't reset it, so even a short frame reaches
  // the end.
  Step(1.0f / 60.0f);
  EXPECT_EQ(finished, 2);
  EXPECT_EQ(dial->CurrentTime(), 3.0f);
}

TEST_F(DialTest, PauseKeepsTimeAndStartContinues) {
  CountFor(1.2f);
  dial->PauseTimer();
  // A redraw would overwrite this, so finding it after the next frame proves there was none.
  text->text = "stale";
  Step(1.0f);
  EXPECT_FLOAT_EQ(dial->CurrentTime(), 1.2f);
  EXPECT_EQ(text->text, "stale");  // a paused dial does not redraw itself
  dial->StartTimer();
  Step(0.3f);
  EXPECT_FLOAT_EQ(dial->CurrentTime(), 1.5f);
}

TEST_F(DialTest, LoadingDialStartsOverAndNeverFires) {
  dial->isLoadingTimer = true;
  CountFor(2.9f);
  // 2.9 + 0.2 s passes the end at 3: the count restarts from 0, dropping the 0.1 s left over, and
  // keeps running.
  Step(0.2f);
  EXPECT_EQ(dial->CurrentTime(), 0.0f);
  EXPECT_FALSE(dial->isPaused);
  EXPECT_EQ(fill->fillAmount, 1.0f);
  Step(0.5f);
  EXPECT_FLOAT_EQ(dial->CurrentTime(), 0.5f);
  Step(30.0f);
  EXPECT_EQ(finished, 0);
}

TEST_F(DialTest, FirstEnablingStartsTheCount) {
  eng::World& w = engine->world();
  eng::GameObject* hidden = w.CreateObject("Hidden");
  hidden->SetActive(false);
  // Added to an inactive object, the dial isn't enabled yet and waits paused at 0.
  auto* other = hidden->AddComponent<CircularTimer>();
  EXPECT_TRUE(other->isPaused);
  Step(0.5f);
  EXPECT_EQ(other->CurrentTime(), 0.0f);
  hidden->SetActive(true);
  EXPECT_FALSE(other->isPaused);
  Step(0.5f);
  EXPECT_FLOAT_EQ(other->CurrentTime(), 0.5f);
  // Hidden again it keeps its state, and later enables do not restart a paused dial.
  other->PauseTimer();
  hidden->SetActive(false);
  hidden->SetActive(true);
  EXPECT_TRUE(other->isPaused);
  EXPECT_FLOAT_EQ(other->CurrentTime(), 0.5f);
}

TEST_F(DialTest, EditModeRedrawsWhilePausedOrStopped) {
  CountFor(1.0f);
  dial->PauseTimer();
  dial->fillSettings.color = {0.0f, 0.0f, 1.0f, 1.0f};
  Step(0.1f);
  EXPECT_NE(fill->color, dial->fillSettings.color);  // nothing redraws a paused dial by itself

  // From here the paused dial is redrawn as frames pass, though its time stays still.
  root->AddComponent<game::EditMode>();
  Step(0.1f);
  EXPECT_EQ(fill->color, dial->fillSettings.color);
  dial->StopTimer();
  Step(0.1f);
  EXPECT_EQ(text->text, "3");
  EXPECT_EQ(dial->CurrentTime(), 0.0f);
}

TEST_F(DialTest, GameManager2DrivesEveryDial) {
  eng::World& w = engine->world();
  auto* second = w.CreateObject("Second")->AddComponent<CircularTimer>();
  auto* label = w.CreateObject("Label")->AddComponent<eng::Text>();
  auto* driver = w.CreateObject("Driver")->AddComponent<game::GameManager2>();
  // The null slot must be skipped: the dials on both sides of it are expected to respond.
  driver->circularTimers = {dial, nullptr, second};
  driver->text = label;

  driver->PauseTimer();
  EXPECT_EQ(label->text, "Pause");
  EXPECT_TRUE(dial->isPaused && second->isPaused);
  driver->StartTimer();
  EXPECT_EQ(label->text, "Start");
  EXPECT_FALSE(dial->isPaused || second->isPaused);
  // Lets both dials move off 0, so that the zeros after the stop show a reset.
  Step(1.0f);
  driver->StopTimer();
  EXPECT_EQ(label->text, "Stop");
  EXPECT_EQ(dial->CurrentTime(), 0.0f);
  EXPECT_EQ(second->CurrentTime(), 0.0f);
  // Both dials were stopped above, so this call is about the label; no count ran out.
  driver->DidFinishedTimer();
  EXPECT_EQ(label->text, "Finished");
  EXPECT_TRUE(dial->isPaused);
}

}  // namespace
