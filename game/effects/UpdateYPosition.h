#pragma once
#include "engine/core/Component.h"

namespace game {

// Moves an interface element up (or down, for a negative fraction) by a share of the height a tall
// screen has beyond the 16:9 portrait reference layout, so it keeps its place against the screen edge.
class UpdateYPosition : public eng::Component {
 public:
  float fraction = 0.5f;  // share of the extra height, scene-set

  // Places the element for the current screen; repeated calls do not add up.
  void UpdateSize();

 private:
  bool hasBaseY_ = false;
  float baseY_ = 0.0f;  // canvas units, the scene's own y
};

}  // namespace game
