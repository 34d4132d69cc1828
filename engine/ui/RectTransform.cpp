#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"

namespace eng {

Rect RectTransform::Compute(const Rect& parent) const {
  const glm::vec3 lp = transform().localPosition;
  if (stretch) {
    return {parent.x + insets.x + lp.x, parent.y + insets.y + lp.y, parent.w - insets.x - insets.z,
            parent.h - insets.y - insets.w};
  }
  const float ax = parent.x + parent.w * anchor.x + lp.x;
  const float ay = parent.y + parent.h * anchor.y + lp.y;
  return {ax - size.x * pivot.x, ay - size.y * pivot.y, size.x, size.y};
}

}  // namespace eng
