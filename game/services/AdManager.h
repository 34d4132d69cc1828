#pragma once
#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/services/AdNetwork.h"

namespace game {

class Norrik;
class UIManager;

// Rewarded advertisements after a death: loads one per death, enables the death panel's watch-ad button
// once it is ready, shows it on request and continues the run once the reward and the close have both been
// reported. At most two continues per game scene come from advertisements. The network's events arrive on
// its own thread; every handler here runs on the main thread, after the hand-over.
class AdManager : public eng::Component {
 public:
  // Scene-set.
  eng::Handle<Norrik> norrik;
  eng::Handle<UIManager> uiManager;
  eng::Handle<eng::GameObject> watchAd;  // the watch-ad button; its child 1 carries an image

  std::shared_ptr<eng::RewardedAd> rewardedAd;  // the advertisement of the current death
  bool rewardEarned = false;   // Android: the reward arrived for the advertisement being shown
  bool adClosed = false;       // iOS: the advertisement closed before its reward
  bool rewardPending = false;  // iOS: the reward arrived before the close
  eng::Handle<eng::AudioSource> backgroundMusic;
  int adContinues = 0;  // continues granted by advertisements in this scene

  static constexpr float LoadDelay = 0.5f;     // seconds of game time from the death to the load
  static constexpr float RespawnDelay = 0.5f;  // seconds from the reward and close to the continue
  static constexpr int MaxAdContinues = 2;
  static const char* RewardedUnitId(eng::AdNetwork::Platform platform);

  void Start() override;

  void LoadAd();
  void LoadRewardAd();
  void CreateAndLoadRewardedAd();
  void ShowRewardedAd();
  void ShowInterstitial();
  void SetDeadPanelTemporaly(bool flag);
  void SetInteractable(bool flag);
  void Respawn();
  // The watch-ad button: hides the death panel while a ready advertisement shows.
  void WatchAd();
  bool RewardedAdReady() const { return rewardedAd && rewardedAd->IsLoaded(); }

  void HandleRewardedAdLoaded();
  void HandleRewardedAdFailedToLoad(const std::string& message);
  void HandleRewardedAdOpening();
  void HandleRewardedAdFailedToShow(const std::string& message);
  void HandleUserEarnedReward();
  void HandleRewardedAdClosed();

  // What the last advertisement did: "none", "loading", "loaded", "failedToLoad", "showing", "failedToShow",
  // "closed" (for the snapshot).
  const std::string& state() const { return state_; }
  static eng::AdRequest BuildAdRequest();

 private:
  eng::AdNetwork* Network() const;
  bool IsAndroid() const;
  void ScheduleRespawn();
  std::string state_ = "none";
};

}  // namespace game
