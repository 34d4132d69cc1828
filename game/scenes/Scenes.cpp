/*
 * Ties two scene names to their build functions; code that loads a scene needs these exact
 * strings.
 */
#include "game/scenes/Scenes.h"

#include "engine/core/World.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/LoadingScene.h"

namespace game {

void RegisterScenes(eng::World& world) {
  world.scenes.Register("LoadingScene", BuildLoadingScene);
  world.scenes.Register("Game", BuildGameScene);
}

}  // namespace game
