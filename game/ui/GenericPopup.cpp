/*
 * Destroys the popup's object unless it is already marked destroyed, so a repeated call does
 * nothing.
 */
#include "game/ui/GenericPopup.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace game {

void GenericPopup::Destroy() {
  if (!gameObject()->destroyed()) world().Destroy(gameObject());
}

}  // namespace game
