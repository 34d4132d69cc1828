#pragma once
#include <glm/glm.hpp>
#include <vector>

namespace eng {

class BoxCollider;
class Rigidbody;
class World;

// A small box world: one fixed step of 0.02 s of scaled time integrates non-kinematic bodies,
// resolves solid contacts (a body stands on ground and falls where there is none) and raises
// collision-enter for new solid contacts and trigger-enter for new overlaps with triggers,
// on the components of both objects. Disabled colliders and inactive objects take no part.
class PhysicsWorld {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld();

  glm::vec3 gravity{0.0f, -9.81f, 0.0f};

  void Step(float dt);

  // Registration is done by the components themselves when enabled/disabled.
  void Add(BoxCollider* c);
  void Remove(BoxCollider* c);
  void Add(Rigidbody* b);
  void Remove(Rigidbody* b);

  size_t colliderCount() const { return colliders_.size(); }

 private:
  struct Impl;
  World& world_;
  std::vector<BoxCollider*> colliders_;
  std::vector<Rigidbody*> bodies_;
  Impl* impl_;
};

}  // namespace eng
