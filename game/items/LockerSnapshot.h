#pragma once
#include <nlohmann/json.hpp>

namespace eng {
class World;
}

namespace game {

// The locker as the scripted driver sees it: the category shown, which model stands on the stage,
// the item buttons by item name in row order, those marked as on the model, and the stored outfit
// (null when none or unreadable).
nlohmann::ordered_json LockerSnapshot(eng::World& world);

}  // namespace game
