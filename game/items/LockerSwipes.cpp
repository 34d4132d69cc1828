/*
 * Turns the model directly during a drag and remembers the last nonzero step as the speed, which
 * Update then applies and shrinks each frame after release.
 */
#include "game/items/LockerSwipes.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"

namespace game {

void LockerSwipes::Turn(float degrees) {
  if (eng::GameObject* model = norrik.get()) model->transform.Rotate({0.0f, degrees, 0.0f});
}

void LockerSwipes::OnBeginDrag(const eng::PointerEventData& e) {
  lastPointer = e.screenPosition;
  coasting = false;
}

void LockerSwipes::OnDrag(const eng::PointerEventData& e) {
  dragDelta = e.screenPosition.x - lastPointer.x;
  lastPointer = e.screenPosition;
  // At 0.02 s a frame, 4 pixels give 4 * 50 * 0.02 = 4 degrees; 30 pixels would give 30 and are
  // capped at 10.
  const float s = std::min(std::fabs(dragDelta * kDragGain * world().time.deltaTime), kMaxStep);
  if (s > 0.0f) spinSpeed = s;
  Turn(s * Direction());
}

void LockerSwipes::OnEndDrag(const eng::PointerEventData&) {
  coasting = true;
}

void LockerSwipes::Update() {
  if (!coasting) return;
  Turn(spinSpeed * Direction());
  // From 10 the steps go 9.5, 9.025 and so on, halving in about 14 frames.
  spinSpeed *= kCoastDecay;
}

}  // namespace game
