#pragma once
#include <nlohmann/json.hpp>

namespace eng {
class World;
}

namespace game {

// The track's state for the headless driver's snapshot:
// {"pieces": [{"name", "z", "obstacles": [names], "collectibles": count}, ...] (newest first, as laid
// under the land container), "pools": {"freeGems", "freeCoins", "freeHearts", "gemsInExistence",
// "terrainsSpawnedNumber"}}. Null when the scene has no "GameManager".
nlohmann::ordered_json TrackSnapshot(eng::World& world);

}  // namespace game
