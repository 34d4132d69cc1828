#include "engine/physics/Rigidbody.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  const float m = mass > 0 ? mass : 1.0f;
  switch (mode) {
    case ForceMode::Force: pendingVelocityChange += force * Time::fixedDeltaTime / m; break;
    case ForceMode::Acceleration: pendingVelocityChange += force * Time::fixedDeltaTime; break;
    case ForceMode::Impulse: velocity += force / m; break;
    case ForceMode::VelocityChange: velocity += force; break;
  }
}

void Rigidbody::OnEnable() {
  if (auto* p = world().GetService<PhysicsWorld>()) p->Add(this);
}
void Rigidbody::OnDisable() {
  if (auto* p = world().GetService<PhysicsWorld>()) p->Remove(this);
}

}  // namespace eng
