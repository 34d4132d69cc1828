#pragma once
#include <nlohmann/json.hpp>

namespace eng {
class World;
}

namespace game {

// The item shop's state for the headless driver's snapshot:
// {"day", "deals": [names in draw order], "title", "dealContainer": [width, height], "previewItem" (null
// before the first preview), "price", "countdown", "owned": [deal button names that show the owned state],
// "previewOpen", "list": [deal names of the circular list, first entry first], "listCentre"}.
// Null when the scene has no "ItemShop".
nlohmann::ordered_json ShopSnapshot(eng::World& world);

}  // namespace game
