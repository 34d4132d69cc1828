#pragma once
#include <nlohmann/json.hpp>

namespace eng {
class World;
}

namespace game {

// The runner's and the follow camera's state for the headless driver's snapshot:
// {"runner": {...}, "camera": {...}}; a section is null when its object does not exist.
nlohmann::ordered_json RunnerSnapshot(eng::World& world);

}  // namespace game
