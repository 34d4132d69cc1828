#pragma once

namespace eng {
class World;
}

namespace game {

// The "LoadingScene": the progress bar, the kept objects (music, analytics, services, the launch's gems)
// and the loading manager that lets "Game" in.
void BuildLoadingScene(eng::World& world);

}  // namespace game
