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
  loadElapsed += world().time.deltaTime;
  PlaceBar();
  if (loadElapsed > SignInPatience) signInSettled = true;
}

void LoadingManager::PlaceBar() {
  eng::GameObject* b = bar.get();
  if (!b) return;
  const float t = aproximateLoadTime > 0.0f ? std::min(1.0f, loadElapsed / aproximateLoadTime) : 1.0f;
  b->transform.localPosition = {BarStartX + (BarEndX - BarStartX) * t, 0.0f, 0.0f};
}

void LoadingManager::StartLoadScene() {
  StartRoutine(LoadGameScene());
}

eng::Routine LoadingManager::LoadGameScene() {
  asyncLoad_ = world().scenes.LoadSceneAsync("Game");
  const std::shared_ptr<eng::AsyncOperation> asyncLoad = asyncLoad_;
  asyncLoad->allowSceneActivation = false;
  while (!asyncLoad->isDone) {
    if (signInSettled) asyncLoad->allowSceneActivation = true;
    co_await eng::NextFrame{};
  }
}

}  // namespace game
