#pragma once
#include <glm/glm.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace game {

// Pose driver of an obstacle that can be knocked over: when the runner sets one of the fall triggers
// on the obstacle's animator, the model (scene-set: the part that pivots at its base) tips away from the
// runner: "FrontFall" forwards, "LeftFall" to the right, "RightFall" to the left.
class FallOver : public eng::Component {
 public:
  static constexpr float kDuration = 0.4f;  // seconds to lie flat
  static constexpr float kAngle = 88.0f;    // degrees

  eng::Handle<eng::Animator> animator;  // on the obstacle itself
  eng::Handle<eng::GameObject> model;   // the part that tips; without it the obstacle stands

  void Awake() override;
  void Update() override;

 private:
  glm::vec3 target_{0.0f};  // Euler degrees at the end of the fall
  float elapsed_ = -1.0f;   // < 0 while standing
};

}  // namespace game
