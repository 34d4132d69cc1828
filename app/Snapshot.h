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
const char* ActivePanel(const game::UIManager* ui);  // the same, for a caller that keeps the UIManager

}  // namespace app
