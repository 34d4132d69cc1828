#include "game/services/MixpanelManager.h"

#include "engine/core/World.h"
#include "engine/io/Analytics.h"

namespace game {

MixpanelManager* MixpanelManager::current_ = nullptr;

void MixpanelManager::Awake() {
  current_ = this;
}

void MixpanelManager::OnDestroy() {
  if (current_ == this) current_ = nullptr;
}

void MixpanelManager::TrackItem(const std::string& eventName) {
  if (current_) current_->Send(eventName);
}

void MixpanelManager::Send(const std::string& eventName) {
  world().log.Debug("Analytics event: " + eventName);
  if (eng::Analytics* a = world().GetService<eng::Analytics>())
    a->Track(eventName, nlohmann::ordered_json::object());
  else
    world().log.Info("Analytics: no analytics service for \"" + eventName + "\"");
}

}  // namespace game
