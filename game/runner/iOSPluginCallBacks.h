#pragma once
#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace game {

// Callbacks the native iOS plug-in calls by name: they turn an object one way or the other.
class iOSPluginCallBacks : public eng::Component {
 public:
  enum class Direction { up, down };

  eng::Handle<eng::GameObject> rotatorObject;
  glm::vec3 rotationSpeed{100.0f, 0.0f, 0.0f};  // degrees per second, world axes
  Direction direction = Direction::up;

  void Update() override;
  void RotateUpCallBack() { direction = Direction::up; }
  void RotateDownCallBack() { direction = Direction::down; }
  void CallBack() {}
};

}  // namespace game
