#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <utility>
#include <vector>

#include "engine/core/WorldMatrixCache.h"

namespace eng {

class BoxCollider;
class GameObject;
class Rigidbody;
class Transform;
class World;

// A small box world. One Step (0.02 s of scaled time, after every FixedUpdate):
//   1. integrate non-kinematic bodies: queued forces, gravity, drag, frozen axes, position;
//   2. test each body's colliders against every other collider (never static against static);
//      a solid contact pushes a dynamic body out: up onto a surface it came down on (or down from
//      one it rose into), else sideways along its free horizontal axis of least penetration;
//   3. raise collision-enter / trigger-enter for contacts that were not there last step, on
//      every component of both objects, enabled or not (and of a body's object when its collider
//      sits on a child), in registration order.
// Contacts are swept over each step's relative motion, so a thin or fast box is not missed.
// Disabled colliders and inactive or destroyed objects take no part; a collider disabled while
// events are delivered stops taking part at once and its contacts are forgotten.
class PhysicsWorld {
 public:
  explicit PhysicsWorld(World& world);  // the world whose components register themselves
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  glm::vec3 gravity{0.0f, -9.81f, 0.0f};

  void Step(float dt);
  // Every dynamic body drawn off its stepped position `fraction` of a step past it (Rigidbody::DrawOffset),
  // as (the body's transform, the offset).
  void CollectDrawOffsets(float fraction, std::vector<std::pair<const Transform*, glm::vec3>>& out) const;

  // Registration is done by the components themselves when enabled/disabled.
  void Add(BoxCollider* c);
  void Remove(BoxCollider* c);
  void Add(Rigidbody* b);
  void Remove(Rigidbody* b);

  size_t colliderCount() const { return colliders_.size() - removed_; }
  // Changes whenever a collider joins or leaves, so a caller may keep what it found among them until then.
  uint64_t colliderSetVersion() const { return colliderSetVersion_; }
  // Changes only when a solid (non-trigger) collider joins or leaves: collectibles switching on and off
  // leave it alone. A collider counts as solid if it is when it leaves, or was when it joined or at the
  // last step (a box made a trigger just after it was added stops counting at the next step).
  uint64_t solidColliderSetVersion() const { return solidColliderSetVersion_; }
  size_t bodyCount() const { return bodies_.size(); }
  size_t contactCount() const { return pairs_.size(); }  // touching collider pairs after the last step

 private:
  static constexpr int kNoBody = -1;
  static constexpr int kSkip = -2;

  struct Entry {
    BoxCollider* collider;
    glm::vec3 lastCenter;  // world centre at the end of the last step, for sweeps
    bool hasLastCenter;
    bool solid;  // not a trigger when it joined or at the last step
  };
  struct Body {
    Rigidbody* body;
    std::vector<int> slots;         // this step's colliders of the body, indices into colliders_
    WorldMatrixCache parentMatrix;  // of the body's parent, for moving it in world space
  };
  // Per collider, this step.
  struct Slot {
    glm::vec3 min, max;
    glm::vec3 sweep;  // world displacement since the last step (0 when unknown or a jump)
    int owner;        // body index, kNoBody for static, kSkip when not taking part
  };
  struct Pair {
    BoxCollider* a;
    BoxCollider* b;
    uint64_t stamp;  // last step the pair touched
  };
  struct Event {
    BoxCollider* self;  // the body's collider
    BoxCollider* other;
    uint32_t selfSerial, otherSerial;
    GameObject* selfBody;   // body objects, which also hear of contacts of their child colliders
    GameObject* otherBody;  // null for static colliders
    glm::vec3 normal;       // towards self
    bool trigger;
  };

  void Integrate(Body& b, float dt);
  int Measure(const BoxCollider& c, Slot& slot) const;             // fills the bounds, returns the owner
  static bool SweptTouching(const Slot& self, const Slot& other);  // self swept over the step touches other
  void TestPair(int bodyIndex, int selfSlot, int otherSlot);       // for pairs that are SweptTouching
  // Pushes `mover` out of `fixed`; `rel` is mover's displacement relative to fixed this step.
  // Returns whether a push was made and the push direction in `normal`.
  bool Resolve(int moverBody, const Slot& mover, const Slot& fixed, const glm::vec3& rel, glm::vec3& normal);
  void MoveBody(int bodyIndex, const glm::vec3& delta);
  bool TouchedBefore(const BoxCollider* a, const BoxCollider* b);
  void Deliver(const Event& e);
  bool StillTakesPart(const BoxCollider* c, uint32_t serial) const;
  void CloseUpRemoved();  // drops the entries Remove emptied, keeping the order

  std::vector<Entry>
      colliders_;             // registration order; kept here, not in the components, to stay cache-friendly
  size_t removed_ = 0;        // entries of colliders_ emptied by Remove since the last step
  std::vector<Body> bodies_;  // registration order
  std::vector<const GameObject*>
      bodyObjects_;          // this step's, parallel to bodies_: Measure looks owners up here
  std::vector<Slot> slots_;  // parallel to colliders_ during a step
  std::vector<Pair> pairs_;
  std::vector<Event> events_;
  uint32_t nextSerial_ = 0;
  uint64_t colliderSetVersion_ = 0;
  uint64_t solidColliderSetVersion_ = 0;
  uint64_t stamp_ = 0;
  bool stepping_ = false;
};

}  // namespace eng
