#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace game {

// Moves an interface element up (or down, for a negative fraction) by a share of the height a tall
// screen has beyond the 16:9 portrait reference layout, so it keeps its place against the screen edge.
// It places itself again whenever the screen's size changes (a rotation, a phone's address bar, a resized
// window), in the first frame it is active after the change, before anything is drawn.
class UpdateYPosition : public eng::Component {
 public:
  float fraction = 0.5f;  // share of the extra height, scene-set

  void Update() override;
  // Places the element for the current screen; repeated calls do not add up.
  void UpdateSize();

 private:
  bool hasBaseY_ = false;
  float baseY_ = 0.0f;         // canvas units, the scene's own y
  glm::vec2 placedFor_{0.0f};  // the screen size it was last placed for
};

}  // namespace game
