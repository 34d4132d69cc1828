#include "engine/physics/BoxCollider.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

void BoxCollider::WorldBounds(glm::vec3& min, glm::vec3& max) const {
  const glm::vec3 s = glm::abs(transform().lossyScale());
  const glm::vec3 c = transform().position() + transform().rotation() * (center * s);
  const glm::vec3 half = size * s * 0.5f;
  min = c - half;
  max = c + half;
}

void BoxCollider::OnEnable() {
  if (auto* p = world().GetService<PhysicsWorld>()) p->Add(this);
}
void BoxCollider::OnDisable() {
  if (auto* p = world().GetService<PhysicsWorld>()) p->Remove(this);
}

}  // namespace eng
