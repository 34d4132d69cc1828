/*
 * Registers a box with the physics world while it is enabled, and computes its world bounds.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

void BoxCollider::WorldBounds(glm::vec3& min, glm::vec3& max) const {
  // Accepting every object lets the walk reach the root, so both bounds are filled.
  WalkBounds(min, max, [](const GameObject&) { return true; });
}

void BoxCollider::OnEnable() {
  if (auto* p = world().GetService<PhysicsWorld>()) p->Add(this);
}
void BoxCollider::OnDisable() {
  if (auto* p = world().GetService<PhysicsWorld>()) p->Remove(this);
}

}  // namespace eng
