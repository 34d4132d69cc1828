/*
 * Asks the preferences store every frame whether it is saving, and switches the notice only when
 * the answer changes.
 */
#include "game/ui/SaveNotice.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/services/KeyValueStore.h"

namespace game {

void SaveNotice::OnEnable() {
  // Starts from the notice's real state, so the first Show acts only if that state is wrong.
  shown_ = notice && notice->activeSelf();
  Update();
}

void SaveNotice::Update() {
  Show(!world().prefs().IsSaving());
}

void SaveNotice::Show(bool show) {
  if (show == shown_ || !notice) return;
  shown_ = show;
  notice->SetActive(show);
}

}  // namespace game
