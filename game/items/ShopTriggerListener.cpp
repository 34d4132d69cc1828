/*
 * Invokes the linked button at start only if the stored flag exists and equals 1; the flag is left
 * unchanged.
 */
#include "game/items/ShopTriggerListener.h"

#include "engine/core/World.h"
#include "engine/services/KeyValueStore.h"

namespace game {

void ShopTriggerListener::Start() {
  const eng::KeyValueStore& prefs = world().prefs();
  if (!prefs.HasKey("OpenShop") || prefs.GetInt("OpenShop") != 1) return;
  if (eng::Button* b = button.get()) b->Invoke();
}

}  // namespace game
