#include "game/services/AdManager.h"

#include "engine/core/World.h"
#include "engine/ui/Widgets.h"
#include "game/runner/Norrik.h"
#include "game/ui/AudioManager.h"
#include "game/ui/CircularTimer.h"
#include "game/ui/UIManager.h"

namespace game {

const char* AdManager::RewardedUnitId(eng::AdNetwork::Platform platform) {
  return platform == eng::AdNetwork::Platform::Android ? "norrik-rewarded-android" : "norrik-rewarded-ios";
}

eng::AdRequest AdManager::BuildAdRequest() {
  eng::AdRequest r;
  r.testDevices = {"SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"};
  r.keywords = {"game"};
  r.gender = "male";
  r.birthday = "1985-01-01";
  r.childDirected = false;
  r.extras = {{"color_bg", "9B30FF"}};
  return r;
}

void AdManager::Start() {
  if (eng::GameObject* o = world().Find(kBackgroundMusic))
    backgroundMusic = o->GetComponent<eng::AudioSource>();
}

eng::AdNetwork* AdManager::Network() const {
  return world().GetService<eng::AdNetwork>();
}

bool AdManager::IsAndroid() const {
  const eng::AdNetwork* n = Network();
  return !n || n->platform() == eng::AdNetwork::Platform::Android;
}

void AdManager::LoadAd() {
  world().log.Debug("Calling Invoke");
  Invoke(&AdManager::LoadRewardAd, LoadDelay);
}

void AdManager::LoadRewardAd() {
  if (!rewardedAd || !rewardedAd->IsLoaded()) CreateAndLoadRewardedAd();
}

void AdManager::CreateAndLoadRewardedAd() {
  world().log.Debug("Creating Ad");
  if (adContinues >= MaxAdContinues) return;  // the button stays as the last continue left it
  eng::AdNetwork* network = Network();
  if (!network) {
    world().log.Info("Rewarded ads: no ad network");
    return;
  }
  rewardedAd = network->CreateRewardedAd(RewardedUnitId(network->platform()));
  // The network raises these on its own thread: each one only hands its work to the main thread, where the
  // manager may be gone by then (a scene reload).
  eng::MainThreadQueue* main = &world().mainThread;
  const eng::Handle<AdManager> self(this);
  auto onMain = [main, self](auto work) {
    main->Post([self, work] {
      if (AdManager* m = self.get()) work(*m);
    });
  };
  eng::RewardedAd::Handlers h;
  h.loaded = [onMain] { onMain([](AdManager& m) { m.HandleRewardedAdLoaded(); }); };
  h.failedToLoad = [onMain](std::string msg) {
    onMain([msg](AdManager& m) { m.HandleRewardedAdFailedToLoad(msg); });
  };
  h.opening = [onMain] { onMain([](AdManager& m) { m.HandleRewardedAdOpening(); }); };
  h.failedToShow = [onMain](std::string msg) {
    onMain([msg](AdManager& m) { m.HandleRewardedAdFailedToShow(msg); });
  };
  h.userEarnedReward = [onMain](std::string, double) {
    onMain([](AdManager& m) { m.HandleUserEarnedReward(); });
  };
  h.closed = [onMain] { onMain([](AdManager& m) { m.HandleRewardedAdClosed(); }); };
  rewardedAd->SetHandlers(std::move(h));
  state_ = "loading";
  rewardedAd->LoadAd(BuildAdRequest());
}

void AdManager::ShowRewardedAd() {
  if (!RewardedAdReady()) {
    world().log.Info("Rewarded ad is not ready yet");
    return;
  }
  rewardEarned = false;
  rewardedAd->Show();
}

void AdManager::WatchAd() {
  // Only a ready advertisement takes the death panel away: nothing would bring it back otherwise.
  if (RewardedAdReady()) SetDeadPanelTemporaly(false);
  ShowRewardedAd();
}

void AdManager::ShowInterstitial() {
  // The game never loads an interstitial.
  world().log.Info("Interstitial is not ready yet");
}

void AdManager::SetDeadPanelTemporaly(bool flag) {
  UIManager* ui = uiManager.get();
  if (!ui) return;
  if (eng::GameObject* p = ui->deadPanel.get()) p->SetActive(flag);
  if (eng::GameObject* rig = ui->generalCameraAndLight.get()) rig->SetActive(!flag);
}

void AdManager::SetInteractable(bool flag) {
  eng::GameObject* o = watchAd.get();
  if (!o) return;
  if (auto* b = o->GetComponent<eng::Button>()) b->interactable = flag;
  const auto& children = o->transform.children();
  if (children.size() > 1)
    if (auto* img = children[1]->gameObject()->GetComponent<eng::Image>())
      img->color = {1.0f, 1.0f, 1.0f, flag ? 1.0f : 0.5f};
}

void AdManager::HandleRewardedAdLoaded() {
  state_ = "loaded";
  SetInteractable(true);
  world().log.Debug("HandleRewardedAdLoaded event received");
}

void AdManager::HandleRewardedAdFailedToLoad(const std::string& message) {
  state_ = "failedToLoad";
  world().log.Info("HandleRewardedAdFailedToLoad event received with message: " + message);
}

void AdManager::HandleRewardedAdOpening() {
  world().log.Debug("Handle ad opening");
  state_ = "showing";
  if (eng::AudioSource* m = backgroundMusic.get()) m->Stop();
  adClosed = false;
  rewardPending = false;
  world().log.Debug("HandleRewardedAdOpening event received");
}

void AdManager::HandleRewardedAdFailedToShow(const std::string& message) {
  state_ = "failedToShow";
  SetDeadPanelTemporaly(true);
  world().log.Info("HandleRewardedAdFailedToShow event received with message: " + message);
}

void AdManager::ScheduleRespawn() {
  Invoke(&AdManager::Respawn, RespawnDelay);
}

void AdManager::HandleUserEarnedReward() {
  if (IsAndroid()) {
    rewardEarned = true;
    return;
  }
  rewardPending = true;
  if (adClosed) {
    adClosed = rewardPending = false;
    ScheduleRespawn();
  }
}

void AdManager::HandleRewardedAdClosed() {
  state_ = "closed";
  if (eng::AudioSource* m = backgroundMusic.get()) m->Play();
  Norrik* n = norrik.get();
  if (n)
    if (CircularTimer* dial = n->circularTimer.get()) {
      dial->StopTimer();
      dial->StartTimer();  // the offer starts again from zero
    }
  bool continuing = false;
  if (IsAndroid()) {
    continuing = rewardEarned;
    if (rewardEarned) ScheduleRespawn();
  } else {
    adClosed = true;
    if (rewardPending) {
      adClosed = rewardPending = false;
      continuing = true;
      ScheduleRespawn();
    }
  }
  // Closed without a continue on its way: the death panel comes back with the offer restarted, and the spent
  // advertisement can no longer be watched. An iOS reward that comes after the close still continues.
  if (!continuing) {
    if (UIManager* ui = uiManager.get()) ui->SetDeathPanel();  // on the offer, even if it ran out meanwhile
    SetInteractable(false);
  }
}

void AdManager::Respawn() {
  Norrik* n = norrik.get();
  if (!n || !n->dead) return;  // it already continued, for instance with a heart
  SetInteractable(false);
  adContinues += 1;
  n->Respawn();
}

}  // namespace game
