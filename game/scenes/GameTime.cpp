#include "engine/core/World.h"
#include "game/items/TimeManager.h"
#include "game/scenes/GameScene.h"

namespace game {

// The web time client the item shop asks for today's day number. Its service URL comes from the
// application's settings; the shop sets its loading indicator and its button hooks when it is wired.
void BuildTimeManager(eng::World& world, GameSceneRefs& refs) {
  refs.timeManager = world.CreateObject("TimeManager")->AddComponent<TimeManager>();
}

}  // namespace game
