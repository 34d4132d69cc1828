/*
 * Drives the run's controls on the booted game scene: starting, pausing, resuming, dying and
 * restarting. Tests tap buttons or call the game manager, step frames, then read which objects are
 * shown, the shared speed, the time scale and the stored "auto" value. Pausing zeroes speed and
 * time scale, and the resume countdown puts the saved values back when it ends. Restarts reload
 * the scene, so objects found before one must not be used after it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "engine/ui/Widgets.h"
#include "game/run/GameManager.h"
#include "game/runner/Norrik.h"
#include "game/ui/CircularTimer.h"
#include "game/ui/UIManager.h"
#include "tests/support/GameFixture.h"

namespace {

using game::CircularTimer;
using game::GameManager;
using game::UIManager;

// Pause, resume, death and restarts on the real game scene.
class RunControlTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    gm_ = Find<GameManager>("GameManager");
    ASSERT_NE(gm_, nullptr) << "no GameManager in the scene";
  }
  GameManager* gm() { return gm_; }  // of the scene as first loaded
  // Looked up on each call, so after a reload it gives the new scene's object, unlike gm().
  UIManager* ui() { return Find<UIManager>("UI"); }
  // Relies on Find passing over inactive objects: a hidden panel still exists but is not found.
  bool Shown(const std::string& name) { return world().Find(name) != nullptr; }
  CircularTimer* ResumeDial() {
    return ui()->runningPanel->transform.Find("ResumeDial")->gameObject()->GetComponent<CircularTimer>();
  }

  // Steps until the condition holds; the number of frames taken, or -1 past the limit.
  int FramesUntil(const std::function<bool()>& condition, int limit) {
    // A frame is stepped before the first check, so a condition that already holds gives 1, not 0.
    for (int i = 1; i <= limit; ++i) {
      Frames(1);
      if (condition()) return i;
    }
    return -1;
  }

  // An assert that fails in here ends only this helper; the calling test runs on with the failure
  // recorded.
  void StartRun() {
    Frames(2);
    Tap("PlayButton");
    Frames(30);
    ASSERT_TRUE(Shown("RunningPanel"));
  }

  // Pauses at a known world speed and time scale.
  void PauseAt(float speed, float timeScale) {
    GameManager::shared(world()).speed = speed;
    world().time.timeScale = timeScale;
    Tap("PauseButton");
  }

  // Not refreshed when a scene loads. Tests that reload read the state through GameManager::shared
  // or a new lookup afterwards.
  GameManager* gm_ = nullptr;
};

TEST_F(RunControlTest, NormalLaunchWaitsOnTheMenu) {
  // The default of -1 tells a stored 0 from a value that was never written.
  EXPECT_EQ(prefs->GetInt("auto", -1), 0);
  Seconds(1.0f);
  EXPECT_TRUE(Shown("MenuPanel"));
  for (const char* hidden : {"RunningPanel", "PausePanel", "DeathPanel", "ItemShopPanel"})
    EXPECT_FALSE(Shown(hidden)) << hidden;
  if (auto* n = world().FindObjectOfType<game::Norrik>()) {
    EXPECT_FALSE(n->runStarted);
  }
}

TEST_F(RunControlTest, AutoStartsARunWithoutAPress) {
  prefs->SetInt("auto", 1);
  world().scenes.LoadScene("Game");
  // A step of zero seconds brings the new scene in without game time passing, so the listener
  // below is attached before the first timed frame presses the button.
  engine->Step(0.0f);
  int presses = 0;
  world().Find("PlayButton")->GetComponent<eng::Button>()->AddListener([&] { ++presses; });
  Frames(1);
  EXPECT_EQ(presses, 1);
  EXPECT_TRUE(Shown("RunningPanel"));
  EXPECT_FALSE(Shown("MenuPanel"));
  Seconds(1.0f);
  // A second later the count is still 1: the automatic press happens once, not every frame.
  EXPECT_EQ(presses, 1);
  auto* n = world().FindObjectOfType<game::Norrik>();
  ASSERT_NE(n, nullptr);
  EXPECT_TRUE(n->runStarted);
  EXPECT_FALSE(n->dead);
  EXPECT_GT(GameManager::shared(world()).speed, 25.2f);
}

TEST_F(RunControlTest, PressingPlayShowsTheHeadsUpDisplay) {
  StartRun();
  EXPECT_FALSE(Shown("MenuPanel"));
  EXPECT_TRUE(Shown("PauseButton"));
  EXPECT_FALSE(Shown("ResumeDial"));
}

TEST_F(RunControlTest, PauseBelowATenthKeepsTheSavedTimeScale) {
  StartRun();
  PauseAt(30.0f, 1.2f);
  EXPECT_FLOAT_EQ(gm()->savedTimeScale, 1.2f);
  EXPECT_EQ(world().time.timeScale, 0.0f);
  EXPECT_EQ(GameManager::shared(world()).speed, 0.0f);
  EXPECT_TRUE(Shown("PausePanel"));

  // A pause leaves the time scale at 0, so if Stop saved it again, resuming would restore a frozen
  // world. Scales up to and including 0.1 therefore leave the saved 1.2 alone.
  for (float low : {0.0f, 0.05f, 0.1f}) {
    world().time.timeScale = low;
    gm()->Stop();
    EXPECT_FLOAT_EQ(gm()->savedTimeScale, 1.2f) << low;
    EXPECT_FLOAT_EQ(world().time.timeScale, low) << low;
  }
}

TEST_F(RunControlTest, CountdownKeepsTheWorldFrozenForThreeRealSeconds) {
  StartRun();
  PauseAt(30.0f, 1.2f);
  Frames(10);
  const float frozenAt = world().time.time;
  Tap("ResumeButton");
  EXPECT_TRUE(Shown("RunningPanel"));
  EXPECT_FALSE(Shown("PausePanel"));
  ASSERT_TRUE(Shown("ResumeDial"));
  auto* pause = world().Find("PauseButton")->GetComponent<eng::Button>();
  EXPECT_FALSE(pause->interactable);

  std::map<std::string, int> shown;  // the countdown's digits
  auto* digits = ResumeDial()->textSettings.text.get();
  const int frames = FramesUntil(
      [&] {
        // Counts the frames each digit is on show; the frame in which the dial disappears is not
        // counted.
        if (Shown("ResumeDial")) ++shown[digits->text];
        return !Shown("ResumeDial");
      },
      400);
  // Three seconds at 60 frames a second are 180 frames, with one frame allowed for rounding. The
  // dial has to run on real time, since game time stands still.
  EXPECT_NEAR(frames, 180, 1);
  EXPECT_EQ(world().time.time, frozenAt) << "no game time passes during the countdown";
  EXPECT_FLOAT_EQ(world().time.timeScale, 1.2f);
  EXPECT_FLOAT_EQ(GameManager::shared(world()).speed, 30.0f);
  EXPECT_TRUE(pause->interactable);
  // Each digit should last about 60 frames. One that never appeared reads as 0 from the map and
  // fails.
  for (const char* d : {"3", "2", "1"}) EXPECT_GT(shown[d], 20) << d;
  Frames(1);
  EXPECT_GT(world().time.time, frozenAt);
}

TEST_F(RunControlTest, ResumingTwiceRestartsTheDialAndRestoresTheSameValues) {
  StartRun();
  PauseAt(30.0f, 1.2f);
  Tap("ResumeButton");
  Seconds(1.5f);
  CircularTimer* dial = ResumeDial();
  EXPECT_NEAR(dial->CurrentTime(), 1.5f, 0.02f);
  // The second call comes 1.5 s into the first countdown and does not cancel it. The first still
  // ends 90 frames from here and the second 90 frames after that, 3 s from its own start.
  gm()->Resume();
  EXPECT_EQ(dial->CurrentTime(), 0.0f);
  EXPECT_FALSE(dial->isPaused);

  // The first countdown ends 3 s after its own start.
  ASSERT_NEAR(FramesUntil([&] { return !Shown("ResumeDial"); }, 400), 90, 1);
  EXPECT_FLOAT_EQ(world().time.timeScale, 1.2f);
  EXPECT_FLOAT_EQ(GameManager::shared(world()).speed, 30.0f);

  // The second one restores the same saved values, whatever happened in between; it ends by making
  // the pause button interactable again.
  auto* pause = world().Find("PauseButton")->GetComponent<eng::Button>();
  EXPECT_TRUE(pause->interactable);
  // The first countdown has already hidden the dial and enabled this button, so the button is
  // disabled by hand to make the end of the second one visible.
  pause->interactable = false;
  world().time.timeScale = 0.5f;
  GameManager::shared(world()).speed = 0.0f;
  ASSERT_NEAR(FramesUntil([&] { return pause->interactable; }, 400), 90, 1);
  EXPECT_FLOAT_EQ(world().time.timeScale, 1.2f);
  EXPECT_FLOAT_EQ(GameManager::shared(world()).speed, 30.0f);
  EXPECT_FALSE(Shown("ResumeDial"));
}

TEST_F(RunControlTest, ResumeAfterASlowPauseRestoresTheLastFastSpeed) {
  StartRun();
  GameManager::shared(world()).speed = 27.0f;  // a fast speed the runner itself would not set
  // Called directly so that 27 is recorded as the last fast speed before a stepped frame lets the
  // runner set its own.
  gm()->Update();
  // The pause at 12 does not replace the recorded 27, so resuming gives 27 and not the slow speed
  // of the moment.
  PauseAt(12.0f, 1.0f);  // as in the first frames of a run
  EXPECT_FLOAT_EQ(GameManager::shared(world()).lastSpeed, 27.0f);
  Tap("ResumeButton");
  ASSERT_GT(FramesUntil([&] { return !Shown("ResumeDial"); }, 400), 0);
  EXPECT_FLOAT_EQ(GameManager::shared(world()).speed, 27.0f);
}

TEST_F(RunControlTest, MenuButtonStoresAutoZeroAndReloads) {
  StartRun();
  // Set to 1 first, so the 0 read below must have been written by the button.
  prefs->SetInt("auto", 1);
  PauseAt(30.0f, 1.2f);
  // The handle turns empty when its object is destroyed, which shows the reload without touching a
  // dead pointer.
  const eng::Handle<UIManager> oldUi(ui());
  Tap("MenuButton");  // the pause panel's: the death panel's is hidden
  EXPECT_EQ(prefs->GetInt("auto", -1), 0);
  EXPECT_EQ(world().time.timeScale, 1.0f);
  Frames(1);
  EXPECT_FALSE(oldUi) << "the scene was reloaded";
  Seconds(0.5f);
  EXPECT_TRUE(Shown("MenuPanel"));
  EXPECT_FALSE(Shown("RunningPanel"));
}

TEST_F(RunControlTest, RestartAndRunWaitsThenReloadsIntoANewRun) {
  StartRun();
  const eng::Handle<UIManager> oldUi(ui());
  gm()->RestartAndRun();
  // At 0.25 s the delay of 0.3 s is still running: the old scene lives and "auto" is unchanged.
  // The next 0.1 s passes the limit, and the stored 1 makes the reloaded scene start a run by
  // itself.
  Seconds(0.25f);
  EXPECT_TRUE(oldUi) << "reloaded before 0.3 s";
  EXPECT_EQ(prefs->GetInt("auto", -1), 0);
  Seconds(0.1f);
  EXPECT_EQ(prefs->GetInt("auto", -1), 1);
  EXPECT_FALSE(oldUi);
  Frames(2);
  EXPECT_TRUE(Shown("RunningPanel"));
  EXPECT_FALSE(Shown("MenuPanel"));
}

TEST_F(RunControlTest, DeathPanelOffersToContinueThenShowsTheResults) {
  StartRun();
  gm()->FinishGame();
  EXPECT_EQ(GameManager::shared(world()).speed, 0.0f);
  EXPECT_TRUE(Shown("DeathPanel"));
  EXPECT_TRUE(Shown("ContinueLayer"));
  EXPECT_FALSE(Shown("ResultsLayer"));
  EXPECT_TRUE(Shown("HeartButton"));
  auto* watchAd = world().Find("WatchAdButton")->GetComponent<eng::Button>();
  EXPECT_FALSE(watchAd->interactable);

  // Stored before the results appear; 641.5 is shown rounded, as 642.
  prefs->SetFloat("metric", 641.5f);
  auto* dial = world().Find("DeathDial")->GetComponent<CircularTimer>();
  const int frames = FramesUntil([&] { return Shown("ResultsLayer"); }, 900);
  // Five seconds are 300 frames, less one for rounding. Running past the limit gives -1, which
  // fails here too.
  EXPECT_GE(frames, 299);  // the five-second offer
  EXPECT_EQ(dial->CurrentTime(), dial->duration) << "the results come when the dial runs out";
  EXPECT_FALSE(Shown("ContinueLayer"));
  EXPECT_EQ(world().Find("BestValue")->GetComponent<eng::Text>()->text, "642");

  // Play again goes straight into a new run.
  Tap("PlayAgainButton");
  Seconds(0.5f);
  EXPECT_TRUE(Shown("RunningPanel"));
}

TEST_F(RunControlTest, ButtonNamesAreUniqueButTheTwoMenuButtons) {
  std::map<std::string, int> names;
  // Passing true includes buttons on hidden panels, so a duplicate name is caught whichever panel
  // is up.
  for (eng::Button* b : world().FindObjectsOfType<eng::Button>(true)) ++names[b->gameObject()->name];
  for (const auto& [name, count] : names) EXPECT_EQ(count, name == "MenuButton" ? 2 : 1) << name;
  for (const char* name : {"PlayButton", "PauseButton", "ResumeButton", "MenuButton", "PlayAgainButton",
                           "HeartButton", "WatchAdButton", "ShopButton", "LockerButton", "SettingsButton",
                           "LeaderboardButton", "MissionsButton"})
    EXPECT_TRUE(names.count(name)) << name;

  // Whatever panel is up, at most one menu button is active.
  UIManager* u = ui();
  Frames(1);
  for (auto show : {&UIManager::SetMainMenuPanel, &UIManager::SetPausePanel, &UIManager::SetRunningPanel,
                    &UIManager::SetDeathPanel}) {
    (u->*show)();
    // Only the death panel has its two layers switched, so each is shown alone once; for the other
    // panels the same check simply runs twice.
    for (eng::GameObject* layer : {u->layers[0].get(), u->layers[1].get()}) {
      if (show == &UIManager::SetDeathPanel) {
        u->layers[0]->SetActive(layer == u->layers[0].get());
        u->layers[1]->SetActive(layer == u->layers[1].get());
      }
      int active = 0;
      // Without the argument only active buttons are returned, and each one named MenuButton adds
      // 1.
      for (eng::Button* b : world().FindObjectsOfType<eng::Button>())
        active += b->gameObject()->name == "MenuButton";
      EXPECT_LE(active, 1);
    }
  }
}

}  // namespace
