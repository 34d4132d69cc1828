#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"

namespace eng {

struct PhysicsWorld::Impl {};

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(nullptr) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Add(BoxCollider* c) { colliders_.push_back(c); }
void PhysicsWorld::Remove(BoxCollider* c) { colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end()); }
void PhysicsWorld::Add(Rigidbody* b) { bodies_.push_back(b); }
void PhysicsWorld::Remove(Rigidbody* b) { bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), b), bodies_.end()); }
void PhysicsWorld::Step(float) {}

}  // namespace eng
