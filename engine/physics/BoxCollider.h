#pragma once
#include <cstdint>
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace eng {

// An axis-aligned box in its object's space. Centre and size follow the object's world transform;
// a rotated object gets the axis-aligned box around its turned box (exact for quarter turns), as
// every box in this game is meant to stay axis-aligned.
// Takes part in physics while enabled on an active object; a collider on a body's object or on one
// of its children belongs to that body, every other one is static.
class BoxCollider : public Component {
 public:
  glm::vec3 center{0.0f};  // in the object's space, before scaling
  glm::vec3 size{1.0f};    // full extents in the object's space, before scaling
  bool isTrigger = false;  // overlaps raise trigger-enter and never push anything

  // World-space bounds from the object's current world transform.
  void WorldBounds(glm::vec3& min, glm::vec3& max) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  // One walk up the parents, calling visit(const GameObject&) on each object from this one up;
  // false from visit stops the walk and returns false. The physics step runs this for every
  // collider, so it is inlined there and builds no matrices.
  template <class Visit>
  [[gnu::always_inline]] inline bool WalkBounds(glm::vec3& min, glm::vec3& max, Visit&& visit) const {
    glm::vec3 c = center;
    glm::vec3 half = glm::abs(size) * 0.5f;
    for (const Transform* t = &gameObject()->transform; t; t = t->parent()) {
      if (!visit(*t->gameObject())) return false;
      // Most levels have no scale, and a product with 1 is its other factor: those multiply nothing.
      if (t->localScale != glm::vec3(1.0f)) {
        c *= t->localScale;
        half *= glm::abs(t->localScale);
      }
      const glm::quat& q = t->localRotation;
      if (q.x != 0.0f || q.y != 0.0f || q.z != 0.0f) {
        c = q * c;
        const glm::mat3 r = glm::mat3_cast(q);
        half = glm::mat3(glm::abs(r[0]), glm::abs(r[1]), glm::abs(r[2])) * half;
      }
      c += t->localPosition;
    }
    min = c - half;
    max = c + half;
    return true;
  }

  uint32_t serial_ = 0;  // registration number, 0 while not taking part
  size_t index_ = 0;     // its entry in the physics world's list while taking part
};

}  // namespace eng
