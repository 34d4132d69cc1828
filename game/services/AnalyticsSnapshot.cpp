/*
 * Reports how many analytics events were sent and are queued; null tells a missing service from
 * zero counts.
 */
#include "game/services/AnalyticsSnapshot.h"

#include "engine/core/World.h"
#include "engine/services/Analytics.h"

namespace game {

nlohmann::ordered_json AnalyticsSnapshot(eng::World& world) {
  const eng::Analytics* a = world.GetService<eng::Analytics>();
  if (!a) return nullptr;
  nlohmann::ordered_json j;
  j["sent"] = a->sentCount();
  j["queued"] = a->queuedCount();
  return j;
}

}  // namespace game
