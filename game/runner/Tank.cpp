/*
 * Dying as a tank only logs; the base's audio stop does not run.
 */
#include "game/runner/Tank.h"

#include "engine/core/World.h"

namespace game {

void Tank::DieEffect() {
  world().log.Debug("Tank");
}

}  // namespace game
