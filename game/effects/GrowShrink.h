#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace game {

// Grows (speed > 0) or shrinks (speed < 0) its object's scale between zero and `maxScale`.
// The x axis changes by `speed` units per second; the others keep their proportion to it.
class GrowShrink : public eng::Component {
 public:
  float speed = 0.0f;
  glm::vec3 maxScale{1.0f};

  void Update() override;
};

}  // namespace game
