#pragma once

namespace eng {
class World;
}

namespace game {

// Registers the game's scene builders ("LoadingScene", "Game") with the world's scene manager.
void RegisterScenes(eng::World& world);

}  // namespace game
