#pragma once
#include <nlohmann/json.hpp>

namespace eng {
class World;
}

namespace game {

// The analytics part of the snapshot's "services" section: {"sent": n, "queued": n}, or null with no service.
nlohmann::ordered_json AnalyticsSnapshot(eng::World& world);

}  // namespace game
