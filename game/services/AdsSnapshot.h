#pragma once
#include <nlohmann/json.hpp>

namespace eng {
class World;
}

namespace game {

// The rewarded advertisements' part of the snapshot's "services" section:
// {"ad": {"state", "ready", "buttonInteractable", "overlay", "secondsLeft"} or null, "adContinues": n}.
nlohmann::ordered_json AdsSnapshot(eng::World& world);

}  // namespace game
