/*
 * Drives the pause, the resume countdown, the restarts and the end of a run, mostly through the
 * shared world speed and the time scale. Stop saves both before it zeroes them, and the countdown
 * routine puts them back once its real-time wait is over. Both restarts reload the active scene
 * and differ in the AutoKey value they leave in the preferences for it.
 */
#include "game/run/GameManager.h"

#include "game/runner/Norrik.h"
#include "game/services/ACVManager.h"
#include "game/services/PlayCloudDataManager.h"

#include "engine/core/World.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/Widgets.h"
#include "game/effects/GrowShrink.h"
#include "game/items/Shop.h"
#include "game/items/TimeManager.h"
#include "game/ui/Access.h"
#include "game/ui/CircularTimer.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {
constexpr float kLastSpeedThreshold = 25.2f;  // 90 % of the base speed
constexpr float kResumeCountdown = 3.0f;      // real seconds
constexpr float kRestartDelay = 0.3f;         // scaled seconds before a play-again reload
}  // namespace

void GameManager::OnBeforeSceneLoadRuntimeMethod(eng::KeyValueStore& prefs) {
  prefs.SetInt(RunnerConstants::AutoKey, 0);
}

void GameManager::Update() {
  // At 25.2 or below the old value stays, so the 0 of a stopped world never replaces the speed to
  // resume with.
  if (shared(world()).speed > kLastSpeedThreshold) shared(world()).lastSpeed = shared(world()).speed;
}

void GameManager::Stop() {
  // Records the current speed before the next line zeroes it; Update may not have run since it
  // last changed.
  Update();
  shared(world()).speed = 0.0f;
  eng::Time& t = world().time;
  // A second Stop finds the scale already at 0 and skips this; saving that 0 would leave the world
  // frozen after the next resume.
  if (t.timeScale > 0.1f) {
    savedTimeScale = t.timeScale;
    t.timeScale = 0.0f;
  }
  CancelResume();
  if (UIManager* ui = uIManager.get()) ui->SetPausePanel();
}

// A countdown ended behind the pause panel would set the run going unseen.
void GameManager::CancelResume() {
  if (resuming_ == 0) return;
  resuming_ = 0;
  // The waiting routine is not stopped here. It finds the changed serial when it wakes and gives
  // up by itself.
  ++resumeSerial_;
  if (CircularTimer* dial = circularTimer.get()) dial->gameObject()->SetActive(false);
  if (eng::Button* b = pauseButton.get()) b->interactable = true;
}

void GameManager::Resume() {
  if (UIManager* ui = uIManager.get()) ui->SetRunningPanel();
  StartRoutine(ResumeRoutine());
}

eng::Routine GameManager::ResumeRoutine() {
  const unsigned serial = resumeSerial_;
  ++resuming_;
  if (CircularTimer* dial = circularTimer.get()) {
    dial->gameObject()->SetActive(true);
    dial->StopTimer();
    dial->StartTimer();
  }
  if (eng::Button* b = pauseButton.get()) b->interactable = false;
  // Real time: the world stays frozen because the time scale is still 0.
  co_await eng::WaitRealSeconds{kResumeCountdown};
  // Leaves before the decrement, because CancelResume has already zeroed the count and a newer
  // countdown may have raised it to 1 again.
  if (serial != resumeSerial_) co_return;  // taken back to the pause panel meanwhile
  --resuming_;
  world().time.timeScale = savedTimeScale;
  shared(world()).speed = shared(world()).lastSpeed;
  if (CircularTimer* dial = circularTimer.get()) dial->gameObject()->SetActive(false);
  if (eng::Button* b = pauseButton.get()) b->interactable = true;
}

void GameManager::Restart() {
  // Must come before the load, or gems still parented to track pieces would go with the old scene.
  KeepGemsAcrossReload();
  world().time.timeScale = 1.0f;
  CancelInvoke();
  world().prefs().SetInt(RunnerConstants::AutoKey, 0);
  world().scenes.LoadScene(world().scenes.activeSceneName());
}

void GameManager::RestartAndRun() {
  StartRoutine(RestartAndRunRoutine());
}

eng::Routine GameManager::RestartAndRunRoutine() {
  KeepGemsAcrossReload();
  co_await eng::WaitSeconds{kRestartDelay};
  world().time.timeScale = 1.0f;
  CancelInvoke();
  world().prefs().SetInt(RunnerConstants::AutoKey, 1);
  world().scenes.LoadScene(world().scenes.activeSceneName());
}

void GameManager::FinishGame() {
  if (UIManager* ui = uIManager.get()) ui->SetDeathPanel();
  shared(world()).speed = 0.0f;
}

// The store grows into view, or with reduced motion is there in the next frame.
void GameManager::OpenStore() {
  if (eng::GameObject* p = storePanel.get())
    if (auto* g = p->GetComponent<GrowShrink>()) g->speed = Access::ReducedMotion(world()) ? 1000.0f : 5.0f;
}

void GameManager::CloseStore() {
  if (eng::GameObject* p = storePanel.get()) {
    if (auto* g = p->GetComponent<GrowShrink>()) g->speed = -50.0f;
    if (auto* skins = p->GetComponentInChildren<Shop>(true)) skins->SwitchToShirt();
  }
}

void GameManager::ShowLeaderboard() {
  if (eng::GameObject* o = world().Find("ACVManager"))
    if (auto* acv = o->GetComponent<ACVManager>()) acv->ShowLeaderboard();
}

void GameManager::ShowMissions() {
  if (eng::GameObject* o = world().Find("ACVManager"))
    if (auto* acv = o->GetComponent<ACVManager>()) acv->ShowMissions();
}

}  // namespace game
