/*
 * The plane form's death effect: one debug log line, nothing else.
 */
#include "game/runner/Plane.h"

#include "engine/core/World.h"

namespace game {

void Plane::DieEffect() {
  world().log.Debug("Plane");
}

}  // namespace game
