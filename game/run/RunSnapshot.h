#pragma once
#include <nlohmann/json.hpp>

namespace eng {
class World;
}

namespace game {

// The move hint on screen for the driver's snapshot: {"move": "column"|"jump"|"slide", "caption", "key"};
// null when none is up.
nlohmann::ordered_json HintSnapshot(eng::World& world);

// What this run earned: {"shown" (the results screen is up), "distance", "gems", "coins", "hearts" (picked
// up in this run), "newBest", "milestones" (the follower thresholds passed in it)}; null before a run began
// in this game scene.
nlohmann::ordered_json ResultsSnapshot(eng::World& world);

// The milestone banner: {"followers", "title", "text"} while it is up, else null.
nlohmann::ordered_json BannerSnapshot(eng::World& world);

}  // namespace game
