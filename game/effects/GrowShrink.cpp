#include "game/effects/GrowShrink.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "game/run/Access.h"

namespace game {

void GrowShrink::Update() {
  if (speed == 0.0f || maxScale.x <= 0.0f) return;
  glm::vec3& s = transform().localScale;
  float t = std::clamp(s.x / maxScale.x + speed * world().time.deltaTime / maxScale.x, 0.0f, 1.0f);
  // With reduced motion a panel is there at once (or gone) instead of growing; a model in the world keeps its
  // pace, as the rules read its size.
  if (GetComponent<eng::RectTransform>() && Access::ReducedMotion(world())) t = speed > 0.0f ? 1.0f : 0.0f;
  s = maxScale * t;
}

}  // namespace game
