#include "game/scenes/Scenes.h"

#include "engine/core/World.h"

namespace game {

void RegisterScenes(eng::World& world) {
  (void)world;
}

}  // namespace game
