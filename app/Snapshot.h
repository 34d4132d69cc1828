#pragma once
#include <nlohmann/json.hpp>

#include "engine/Engine.h"

namespace game {
class UIManager;
}

namespace app {

// The driver's state snapshot: one JSON object; the log lines since the previous snapshot are drained.
nlohmann::ordered_json Snapshot(eng::Engine& engine);

// Which full-screen panel is up: "menu", "pause", "running", "death", "shop" or "none".
std::string ActivePanel(eng::World& world);
// The same for a caller that keeps the UIManager; during a run it looks nothing up by name.
const char* ActivePanel(eng::World& world, const game::UIManager* ui);

}  // namespace app
