/*
 * Loads the heart count when the button is enabled, then spends one heart per accepted press.
 */
#include "game/runner/HeartManager.h"

#include "engine/core/World.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/Widgets.h"
#include "game/runner/Norrik.h"

namespace game {

void HeartManager::OnEnable() {
  eng::KeyValueStore& prefs = world().prefs();
  if (prefs.HasKey("heart")) heartCount = prefs.GetInt("heart", 0);
  if (eng::Text* caption = displayMessage.get()) caption->text = heartCount > 0 ? useCaption : emptyCaption;
  // With no heart left the button shows it cannot be pressed.
  if (auto* button = GetComponent<eng::Button>()) button->interactable = heartCount > 0;
}

void HeartManager::AttemptRespawn() {
  eng::Text* caption = displayMessage.get();
  // The caption doubles as state: a press counts only while it reads useCaption.
  if (!caption || caption->text != useCaption || heartCount <= 0) return;
  heartCount -= 1;
  // Stored before Respawn, which shows the hearts from the store.
  world().prefs().SetInt("heart", heartCount);
  if (Norrik* n = norrik.get()) n->Respawn();
}

}  // namespace game
