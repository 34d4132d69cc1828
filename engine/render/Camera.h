#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace eng {

// The view the renderer draws from: the first active camera.
class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 200.0f;
  glm::vec4 backgroundColor{0.55f, 0.80f, 0.95f, 1.0f};
  int depth = 0;  // the active camera with the highest depth draws the 3D view (the first of equals)
};

// The main directional light; it shines along its object's forward axis.
class Light : public Component {
 public:
  glm::vec3 color{1.0f};
  float intensity = 1.0f;
};

}  // namespace eng
