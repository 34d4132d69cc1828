#pragma once
#include <nlohmann/json.hpp>

namespace eng {
class World;
}

namespace game {

// The settings screen's state for the driver's snapshot: {"music": 0|1, "sfx": 0|1, "language": "EN"|"RO",
// "termsPopup": bool, "open": bool, "musicVolume": V}; null while no settings manager exists.
nlohmann::ordered_json SettingsSnapshot(eng::World& world);

}  // namespace game
