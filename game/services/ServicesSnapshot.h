#pragma once
#include <nlohmann/json.hpp>

namespace eng {
class World;
}

namespace game {

// The driver's view of the game services: sign-in, the cloud save, achievements and the leaderboard.
nlohmann::ordered_json ServicesSnapshot(eng::World& world);

}  // namespace game
