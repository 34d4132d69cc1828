/*
 * Queues or applies velocity changes for a body, registers it with the world's PhysicsWorld while
 * enabled, and smooths its drawn position between steps.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  // A zero or negative mass counts as 1, so nothing below divides by zero.
  const float m = mass > 0 ? mass : 1.0f;
  switch (mode) {
    case ForceMode::Force:
      pendingVelocityChange += force * Time::fixedDeltaTime / m;
      break;
    case ForceMode::Acceleration:
      pendingVelocityChange += force * Time::fixedDeltaTime;
      break;
    case ForceMode::Impulse:
      velocity += force / m;
      break;
    case ForceMode::VelocityChange:
      velocity += force;
      break;
  }
}

void Rigidbody::OnEnable() {
  if (auto* p = world().GetService<PhysicsWorld>()) p->Add(this);
}
void Rigidbody::OnDisable() {
  if (auto* p = world().GetService<PhysicsWorld>()) p->Remove(this);
}

glm::vec3 Rigidbody::DrawOffset(float fraction) const {
  if (!stepped || isKinematic) return glm::vec3(0.0f);
  const glm::vec3 now = transform().position();
  // At fraction 0.25, a step from 0 to 4 gives -3, so the body is drawn at 1.
  glm::vec3 offset = (stepStart - stepEnd) * (1.0f - fraction);
  constexpr float kMoved = 1e-4f;
  for (int k = 0; k < 3; ++k)
    if (std::abs(now[k] - stepEnd[k]) > kMoved) offset[k] = 0.0f;
  return offset;
}

}  // namespace eng
