#include "engine/core/World.h"
#include "game/scenes/GameScene.h"

namespace game {

void BuildTrack(eng::World& world, GameSceneRefs& refs) {
  (void)world;
  (void)refs;
}

}  // namespace game
