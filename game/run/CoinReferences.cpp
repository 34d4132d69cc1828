/*
 * Marks its own object to outlive scene loads on waking.
 */
#include "game/run/CoinReferences.h"

#include "engine/core/World.h"

namespace game {

void CoinReferences::Awake() {
  world().DontDestroyOnLoad(gameObject());
}

}  // namespace game
