#pragma once
#include <nlohmann/json.hpp>

#include "engine/Engine.h"

namespace app {

// The driver's state snapshot: one JSON object; the log lines since the previous snapshot are drained.
nlohmann::ordered_json Snapshot(eng::Engine& engine);

// Which full-screen panel is up: "menu", "pause", "running", "death", "shop" or "none".
std::string ActivePanel(eng::World& world);

}  // namespace app
