#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace eng {

// A rectangle in canvas units (reference canvas 1080 x 1920), y up, origin bottom-left of the canvas.
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  // An empty rectangle (an element scaled to nothing) contains no point.
  bool Contains(glm::vec2 p) const {
    return w > 0 && h > 0 && p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
  }
  glm::vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

// Layout of a UI element: its size, and its local position measured from an anchor point of the parent's
// rectangle to its own pivot. A stretched element fills its parent less the insets.
class RectTransform : public Component {
 public:
  glm::vec2 size{100.0f, 100.0f};  // canvas units
  glm::vec2 anchor{0.5f, 0.5f};    // in the parent rectangle, (0,0) bottom-left .. (1,1) top-right
  glm::vec2 pivot{0.5f, 0.5f};     // in this rectangle
  bool stretch = false;
  glm::vec4 insets{0.0f};  // left, bottom, right, top (stretch only)

  // The rectangle given the parent's (the object's local position is the offset). `parentScale` is the
  // product of the ancestors' local scales (x, y): offsets and sizes shrink with it, and the element's
  // own local scale then scales its rectangle about its pivot. A grown-in panel scales all it holds.
  Rect Compute(const Rect& parent, glm::vec2 parentScale = glm::vec2(1.0f)) const;
  glm::vec2 ChildScale(glm::vec2 parentScale) const;  // parentScale times the own local scale
  void SetSize(glm::vec2 s) { size = s; }
};

}  // namespace eng
