#include "game/services/MixpanelManager.h"

#include "engine/core/World.h"
#include "engine/io/Analytics.h"

namespace game {

MixpanelManager* MixpanelManager::current_ = nullptr;

void MixpanelManager::Awake() { current_ = this; }

void MixpanelManager::OnDestroy() {
  if (current_ == this) current_ = nullptr;
}

void MixpanelManager::TrackItem(const std::string& eventName) {
  if (!current_) return;
  eng::World& w = current_->world();
  if (eng::Analytics* a = w.GetService<eng::Analytics>())
    a->Track(eventName, nlohmann::ordered_json::object());
  else
    w.log.Info("Analytics: no analytics service for \"" + eventName + "\"");
}

}  // namespace game
