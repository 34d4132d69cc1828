/*
 * Turns follower counts into achievement reports, sends scores to a leaderboard and opens the
 * services' own screens. Awake copies the threshold table and OnEnable fills the id map from that
 * copy, so Awake has to run first. Marks in the prefs keep finished milestones from being reported
 * again. Opening a screen goes through a sign-in when needed, and a failed one ends in a popup or
 * a log line. Callbacks that come back to the manager hold a handle, since it may be gone by the
 * time the answer arrives.
 */
#include "game/services/ACVManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/services/GameServices.h"
#include "engine/services/KeyValueStore.h"
#include "game/services/ServiceIds.h"
#include "game/ui/PopupManager.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {
const glm::vec4 kRed{0.90f, 0.16f, 0.16f, 1.0f};  // the service-failure popup's title
}  // namespace

void ACVManager::Awake() {
  thresholds_.assign(Thresholds.begin(), Thresholds.end());
  achievementIds_.clear();
}

void ACVManager::OnEnable() {
  // Enabling the component again must not repeat the setup, which also deletes a stored key.
  if (enabledOnce_) return;
  enabledOnce_ = true;
  world().prefs().DeleteKey("OpenShop");
  // Selects the element of each (Android, iOS) id pair and the wording in ShowBadPopup.
  platformIndex_ = shared(world()).onIPhone ? 1 : 0;
  std::string error;
  const ServiceIds& ids = ServiceIds::Game(&error);
  if (!error.empty()) world().log.Info("Achievement ids not loaded: " + error);
  leaderboardId_ = ids.leaderboardIos;
  for (int threshold : thresholds_) {
    const ServiceIds::Achievement* a = ids.Find(threshold);
    // A threshold without ids still gets an entry, two empty strings, which ReportSubsribers
    // skips.
    achievementIds_[threshold] =
        a ? std::array<std::string, 2>{a->android, a->ios} : std::array<std::string, 2>{};
  }
  world().DontDestroyOnLoad(gameObject());
}

std::array<std::string, 2> ACVManager::AchievementIds(int threshold) const {
  // A lookup with find leaves the map unchanged for an unknown threshold.
  auto it = achievementIds_.find(threshold);
  return it == achievementIds_.end() ? std::array<std::string, 2>{} : it->second;
}

eng::GameServices* ACVManager::Services() const {
  return world().GetService<eng::GameServices>();
}

void ACVManager::ReportSubsribers(int followers) {
  world().log.Debug("Reporting the subscribers");
  eng::GameServices* s = Services();
  if (!s) return;
  const eng::KeyValueStore& prefs = world().prefs();
  const eng::Handle<ACVManager> self(this);
  // The table ascends, so the first threshold not passed ends the loop: 300 followers report 100
  // and 200 but not 300.
  for (size_t i = 0; i < thresholds_.size(); ++i) {
    // A milestone is passed only by more followers than its threshold.
    if (thresholds_[i] >= followers) break;
    // Marks go by position, 500 being "acv4", so inserting a threshold in the middle would shift
    // the meaning of marks already stored.
    const std::string key = MarkKey(int(i));
    if (prefs.HasKey(key)) continue;
    const std::string& id = achievementIds_[thresholds_[i]][size_t(platformIndex_)];
    if (id.empty()) continue;
    // Marked only once the services say the unlock went through; until then every call reports it again.
    s->ReportProgress(id, 100.0, [self, key](bool success) {
      if (ACVManager* m = self.get(); m && success) m->world().prefs().SetInt(key, 1);
    });
  }
}

void ACVManager::ReportScoreToLeaderboard(int score) {
  eng::GameServices* s = Services();
  if (!s) return;
  const std::string id = leaderboardId_;
  if (s->IsAuthenticated()) {
    s->ReportScore(score, id, [](bool) {});
    return;
  }
  eng::Handle<ACVManager> self(this);
  s->Authenticate([self, score, id](bool success) {
    if (!success || !self) return;
    // Looked up again, because the answer can come later than the call that asked for it.
    if (eng::GameServices* services = self->Services()) services->ReportScore(score, id, [](bool) {});
  });
}

// The member pointer decides what follows the sign-in. Without services it is called at once with
// false, so the player still gets the failure message.
void ACVManager::SignInThen(void (ACVManager::*onAnswer)(bool)) {
  eng::GameServices* s = Services();
  if (!s) {
    (this->*onAnswer)(false);
    return;
  }
  eng::Handle<ACVManager> self(this);
  s->Authenticate([self, onAnswer](bool success) {
    if (ACVManager* m = self.get()) (m->*onAnswer)(success);
  });
}

void ACVManager::ShowLeaderboard() {
  eng::GameServices* s = Services();
  if (s && s->IsAuthenticated())
    s->ShowLeaderboardUI();
  else
    SignInThen(&ACVManager::OnSignInForLeaderboard);
}

void ACVManager::ShowMissions() {
  eng::GameServices* s = Services();
  if (s && s->IsAuthenticated())
    s->ShowAchievementsUI();
  else
    SignInThen(&ACVManager::OnSignInForAchievements);
}

void ACVManager::OnSignInForLeaderboard(bool success) {
  if (!success) return ShowBadPopup();
  if (eng::GameServices* s = Services()) s->ShowLeaderboardUI();
}

void ACVManager::OnSignInForAchievements(bool success) {
  if (!success) return ShowBadPopup();
  if (eng::GameServices* s = Services()) s->ShowAchievementsUI();
}

void ACVManager::ShowBadPopup() {
  const std::string message = platformIndex_ == 1 ? "Check internet or Settings->Game Center!"
                                                  : "Check internet or Play Games Account!";
  // Found anew on each call, as this object outlives the scene; a lookup that finds no object
  // leaves the earlier handle as it was.
  if (eng::GameObject* o = world().Find("UI")) uiManager_ = o->GetComponent<UIManager>();
  if (eng::GameObject* o = world().Find("PopupManager")) popupManager_ = o->GetComponent<PopupManager>();
  UIManager* ui = uiManager_.get();
  PopupManager* popups = popupManager_.get();
  eng::GameObject* canvas = ui ? PopupManager::CanvasOf(ui->menuPanel.get()) : nullptr;
  if (!popups || !canvas) {
    world().log.Info("Oops.. " + message);  // no popups in this scene: the log is all there is
    return;
  }
  popups->CreatePopup("Oops..", message, canvas, kRed);
}

}  // namespace game
