#pragma once
#include <nlohmann/json.hpp>

namespace eng {
class World;
}

namespace game {

// The driver's view of the game services: sign-in, the cloud save, achievements and the leaderboard.
nlohmann::ordered_json ServicesSnapshot(eng::World& world);
// Every follower milestone in order: its threshold, title, whether the services hold it unlocked, and the
// followers counted toward it (at most the threshold).
nlohmann::ordered_json AchievementsSnapshot(eng::World& world);

}  // namespace game
