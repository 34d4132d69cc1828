#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace eng {

// An axis-aligned box in its object's space (centre and size scaled by the object's world scale;
// rotations are ignored, as every box in this game is axis-aligned).
class BoxCollider : public Component {
 public:
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};
  bool isTrigger = false;

  // World-space bounds from the object's current world transform.
  void WorldBounds(glm::vec3& min, glm::vec3& max) const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace eng
