#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace eng {

// Constraint flags with the numeric values the game's rules use.
enum RigidbodyConstraints : int {
  kConstraintsNone = 0,
  kFreezePositionX = 2,
  kFreezePositionY = 4,
  kFreezePositionZ = 8,
  kFreezeRotationX = 16,
  kFreezeRotationY = 32,
  kFreezeRotationZ = 64,
  kFreezePosition = 14,
  kFreezeRotation = 112,
  kFreezeAll = 126,
};

enum class ForceMode {
  Force,           // velocity change = force * fixed step / mass, applied over the next fixed step
  Impulse,         // velocity change = force / mass, at once
  VelocityChange,  // velocity change = force, at once
  Acceleration,    // velocity change = force * fixed step
};

// A physics body: its object's colliders and those of its children move with it. Only
// non-kinematic bodies move under gravity, forces and contacts; a kinematic one is moved by the
// game alone but still raises contacts. A frozen position axis keeps its velocity at 0 and is never
// changed by physics (the game may still set the position).
class Rigidbody : public Component {
 public:
  float mass = 1.0f;
  float drag = 0.0f;  // linear damping per second: v *= 1 / (1 + drag * dt)
  bool useGravity = true;
  bool isKinematic = false;
  glm::vec3 velocity{0.0f};  // world units per second
  int constraints = kConstraintsNone;

  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  // Forces queued for the next fixed step (Force and Acceleration modes); cleared by the step.
  glm::vec3 pendingVelocityChange{0.0f};

  // Where the last physics step took the body (world): from stepStart to stepEnd. Frames run at their
  // own rate, so the body is drawn between the two; the rules read the stepped state.
  glm::vec3 stepStart{0.0f}, stepEnd{0.0f};
  bool stepped = false;  // moved by at least one step since it became dynamic
  // The offset to draw the body at, `fraction` (0..1) of a step past its last one: the position
  // interpolated between the last two steps minus the stepped one. Zero on each axis the game has
  // moved the body along since that step (a teleport or a clamp is drawn where it is).
  glm::vec3 DrawOffset(float fraction) const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace eng
