#pragma once
#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"

namespace game {

class MixpanelManager;

// The loading scene: keeps the music and the analytics entry point for the game scene, asks for the first
// sign-in, moves the progress bar and loads "Game" in the background, letting it in once the sign-in has
// answered or after 10 seconds at the latest.
class LoadingManager : public eng::Component {
 public:
  // Scene-set.
  eng::Handle<eng::AudioSource> audioSource;  // its object goes on into the game scene
  eng::Handle<MixpanelManager> mixpanelManager;
  eng::Handle<eng::GameObject> bar;  // the moving part of the progress bar
  float aproximateLoadTime = 4.0f;   // seconds for the bar's full travel

  float loadElapsed = 0.0f;  // game seconds since the scene started
  bool signInSettled = false;

  static constexpr float BarStartX = 523.0f, BarEndX = 2100.0f;
  static constexpr float StartLoadDelay = 0.5f;   // seconds
  static constexpr float SignInPatience = 10.0f;  // seconds before the game scene comes in regardless

  void Start() override;
  void Update() override;
  void StartLoadScene();
  void OnLoadingSignIn(bool success);
  // The background load, once started (for the snapshot and tests).
  const std::shared_ptr<eng::AsyncOperation>& asyncLoad() const { return asyncLoad_; }

 private:
  void ActivatePlayGames();
  eng::Routine LoadGameScene();
  void PlaceBar();
  std::shared_ptr<eng::AsyncOperation> asyncLoad_;
};

}  // namespace game
