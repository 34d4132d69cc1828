/*
 * Scales its object by a clamped fraction of the full size.
 */
#include "game/effects/GrowShrink.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace game {

void GrowShrink::Update() {
  if (speed == 0.0f || maxScale.x <= 0.0f) return;
  glm::vec3& s = transform().localScale;
  // Full size 2, speed 1, 0.1 s: x 1 gives 0.55, hence 1.1.
  const float t = std::clamp(s.x / maxScale.x + speed * world().time.deltaTime / maxScale.x, 0.0f, 1.0f);
  s = maxScale * t;
}

}  // namespace game
