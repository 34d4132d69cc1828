/*
 * Passes event names to the analytics service through the world's current manager. Awake registers
 * it in a record owned by the world, where the static TrackItem finds it.
 */
#include "game/services/MixpanelManager.h"

#include "engine/core/World.h"
#include "engine/services/Analytics.h"

namespace game {

void MixpanelManager::Awake() {
  world().Owned<Current>().manager = this;
}

void MixpanelManager::OnDestroy() {
  MixpanelManager*& current = world().Owned<Current>().manager;
  // A newer manager may have registered already; its entry must survive this one's destruction.
  if (current == this) current = nullptr;
}

void MixpanelManager::TrackItem(eng::World& world, const std::string& eventName) {
  if (MixpanelManager* m = world.Owned<Current>().manager) m->Send(eventName);
}

void MixpanelManager::Send(const std::string& eventName) {
  world().log.Debug("Analytics event: " + eventName);
  if (eng::Analytics* a = world().GetService<eng::Analytics>())
    a->Track(eventName, nlohmann::ordered_json::object());
  else
    world().log.Info("Analytics: no analytics service for \"" + eventName + "\"");
}

}  // namespace game
