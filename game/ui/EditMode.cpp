#include "game/ui/EditMode.h"

#include "engine/core/GameObject.h"

namespace game {

void EditMode::OnEnable() {
  timer = GetComponent<CircularTimer>();
}

void EditMode::Update() {
  // Redraw even while the dial is paused or stopped, so setting changes show at once.
  if (CircularTimer* t = timer.get()) t->UpdateUI();
}

}  // namespace game
