#include "game/ui/LoadingManager.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/services/GameServices.h"
#include "game/services/MixpanelManager.h"

namespace game {

void LoadingManager::Start() {
  // Frame rate and screen sleep: the window's vertical sync paces frames and the platform keeps the
  // screen awake while the game runs, so there is nothing to set here.
  // What the game scene inherits from this one.
  if (eng::AudioSource* s = audioSource.get()) world().DontDestroyOnLoad(s->gameObject());
  if (MixpanelManager* m = mixpanelManager.get()) world().DontDestroyOnLoad(m->gameObject());
  // The game scene starts loading after a short delay, whatever the sign-in does.
  Invoke(&LoadingManager::StartLoadScene, StartLoadDelay);
  // Sign in meanwhile, and place the progress bar.
  ActivatePlayGames();
  PlaceBar();
}

void LoadingManager::ActivatePlayGames() {
  eng::GameServices* services = world().GetService<eng::GameServices>();
  if (!services) {
    world().log.Info("Loading: no game services; the game starts after " +
                     std::to_string(int(SignInPatience)) + " s");
    return;
  }
  if (services->IsAuthenticated()) return;  // no request: the game scene comes in after the patience runs out
  const eng::Handle<LoadingManager> self(this);
  services->Authenticate([self](bool success) {
    if (LoadingManager* m = self.get()) m->OnLoadingSignIn(success);
  });
}

void LoadingManager::OnLoadingSignIn(bool success) {
  world().log.Info(success ? "Loading: signed in" : "Loading: sign-in failed");
  signInSettled = true;
}

void LoadingManager::Update() {
  const float dt = world().time.deltaTime;
  loadElapsed += dt;
  if (loadElapsed > SignInPatience) signInSettled = true;
  const float done = Progress();
  shown_ = done >= 1.0f ? 1.0f : std::max(shown_, std::min(done, shown_ + FillRate * dt));
  PlaceBar();
}

float LoadingManager::Progress() const {
  const float started = asyncLoad_ ? 1.0f : std::min(0.99f, loadElapsed / StartLoadDelay);
  const float signIn = signInSettled ? 1.0f : std::min(0.99f, loadElapsed / SignInPatience);
  return started >= 1.0f && signIn >= 1.0f ? 1.0f : 0.25f * started + 0.75f * signIn;
}

float LoadingManager::BarFraction() const {
  const float timed = aproximateLoadTime > 0.0f ? std::min(1.0f, loadElapsed / aproximateLoadTime) : 1.0f;
  // Floating-point sums of the shares may stop a hair short of 1.
  const float f = std::max(timed, shown_);
  return f > 0.9999f ? 1.0f : f;
}

void LoadingManager::PlaceBar() {
  eng::GameObject* b = bar.get();
  if (!b) return;
  b->transform.localPosition = {BarStartX + (BarEndX - BarStartX) * BarFraction(), 0.0f, 0.0f};
}

void LoadingManager::StartLoadScene() {
  StartRoutine(LoadGameScene());
}

eng::Routine LoadingManager::LoadGameScene() {
  asyncLoad_ = world().scenes.LoadSceneAsync("Game");
  const std::shared_ptr<eng::AsyncOperation> asyncLoad = asyncLoad_;
  asyncLoad->allowSceneActivation = false;
  while (!asyncLoad->isDone) {
    if (signInSettled) {
      // Everything is done: the bar, placed full here, is drawn before the game scene takes over at the
      // end of this frame.
      shown_ = Progress();
      PlaceBar();
      asyncLoad->allowSceneActivation = true;
    }
    co_await eng::NextFrame{};
  }
}

}  // namespace game
