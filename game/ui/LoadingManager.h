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
// answered or after 10 seconds at the latest. The bar travels at least as fast as `aproximateLoadTime`
// says, runs ahead to what is really done (the load started, the sign-in answered, the scene ready) and is
// always seen full before the game scene comes in.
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
  static constexpr float FillRate = 10.0f;        // bar lengths a second it runs ahead at, at most

  // The share of the loading really done, 0 to 1: the load's start (a quarter; the delay's time counts
  // toward it) and the sign-in (three quarters; the patience's time counts toward it while there is no
  // answer). Once everything is done the bar stands full at once, so the frame drawn before the game scene
  // takes over shows it full and the game scene comes in no later than before.
  float Progress() const;
  // Where the bar stands, 0 to 1.
  float BarFraction() const;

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
  float shown_ = 0.0f;  // the real progress as the bar has caught up with it
};

}  // namespace game
