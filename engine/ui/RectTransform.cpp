/*
 * Computes an element's rectangle from its parent's, first by stretch or anchor, then scaled about
 * its pivot.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"

namespace eng {

glm::vec2 RectTransform::ChildScale(glm::vec2 parentScale) const {
  const glm::vec3& own = transform().localScale;
  return parentScale * glm::vec2(own.x, own.y);
}

Rect RectTransform::Compute(const Rect& parent, glm::vec2 parentScale) const {
  const glm::vec2 lp = glm::vec2(transform().localPosition) * parentScale;
  Rect r;
  if (stretch) {
    const glm::vec4 in = insets * glm::vec4(parentScale, parentScale);
    r = {parent.x + in.x + lp.x, parent.y + in.y + lp.y, parent.w - in.x - in.z, parent.h - in.y - in.w};
  } else {
    const glm::vec2 s = size * parentScale;
    // With a parent 1080 wide at x 0, anchor 0.5, local x 100, width 200 and pivot 0.5, ax is 640
    // and the left edge 540.
    const float ax = parent.x + parent.w * anchor.x + lp.x;
    const float ay = parent.y + parent.h * anchor.y + lp.y;
    r = {ax - s.x * pivot.x, ay - s.y * pivot.y, s.x, s.y};
  }
  const glm::vec3& own = transform().localScale;
  if (own.x == 1.0f && own.y == 1.0f) return r;
  // About the pivot: the point of the rectangle that stays put.
  const float px = r.x + r.w * pivot.x, py = r.y + r.h * pivot.y;
  // At own scale 0.5 that example keeps px at 640 while the width drops to 100, so the left edge
  // moves to 590.
  r.w *= own.x;
  r.h *= own.y;
  return {px - r.w * pivot.x, py - r.h * pivot.y, r.w, r.h};
}

}  // namespace eng
