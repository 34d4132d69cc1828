#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"

namespace eng {

namespace {

// Boxes this close count as touching, so a body resting exactly on a surface keeps its contact.
constexpr float kContactSkin = 1e-3f;
// A body that came down to within this of a surface's top is lifted onto it (small ledges, seams
// of boxes at nearly the same height, float error), instead of being pushed sideways.
constexpr float kStepOffset = 0.05f;
// A collider that moved further than this between steps was placed, not moved: no sweep.
constexpr float kMaxSweep = 5.0f;

bool Frozen(const Rigidbody& rb, int axis) {
  static constexpr int kFlags[3] = {kFreezePositionX, kFreezePositionY, kFreezePositionZ};
  return (rb.constraints & kFlags[axis]) != 0;
}

bool Touching(const glm::vec3& amin, const glm::vec3& amax, const glm::vec3& bmin, const glm::vec3& bmax) {
  for (int k = 0; k < 3; ++k)
    if (amax[k] < bmin[k] - kContactSkin || bmax[k] < amin[k] - kContactSkin) return false;
  return true;
}

// Moves an object by a world-space offset, whatever its parents; `parentMatrix` keeps the parent's inverse
// world matrix (glm::inverse of LocalToWorld, the same bits) while the parents stay put.
void MoveWorld(Transform& t, const glm::vec3& delta, WorldMatrixCache& parentMatrix) {
  if (Transform* p = t.parent())
    t.localPosition += glm::vec3(parentMatrix.All(*p).inverse * glm::vec4(delta, 0.0f));
  else
    t.localPosition += delta;
}

// As Transform::position, with the parent's world matrix kept.
glm::vec3 WorldPosition(const Transform& t, WorldMatrixCache& parentMatrix) {
  const Transform* p = t.parent();
  return p ? glm::vec3(parentMatrix.Get(*p) * glm::vec4(t.localPosition, 1.0f)) : t.localPosition;
}

// Unit axis from `other` towards `self` for a contact that pushed nothing: the face self came
// through this step (the axis that started overlapping last), else the axis of least overlap.
glm::vec3 ContactNormal(const glm::vec3& smin, const glm::vec3& smax, const glm::vec3& omin,
                        const glm::vec3& omax, const glm::vec3& rel) {
  int best = -1;
  float latest = 0.0f;
  for (int k = 0; k < 3; ++k) {
    if (rel[k] == 0.0f) continue;
    const float gapBefore = std::max(smin[k] - rel[k], omin[k]) - std::min(smax[k] - rel[k], omax[k]);
    if (gapBefore > 0.0f && gapBefore / std::abs(rel[k]) > latest) {
      latest = gapBefore / std::abs(rel[k]);
      best = k;
    }
  }
  glm::vec3 n(0.0f);
  if (best >= 0) {
    n[best] = rel[best] > 0.0f ? -1.0f : 1.0f;
    return n;
  }
  float leastDepth = INFINITY;
  best = 1;
  for (int k = 0; k < 3; ++k) {
    const float d = std::min(smax[k], omax[k]) - std::max(smin[k], omin[k]);
    if (d < leastDepth) {
      leastDepth = d;
      best = k;
    }
  }
  n[best] = (smin[best] + smax[best]) >= (omin[best] + omax[best]) ? 1.0f : -1.0f;
  return n;
}

}  // namespace

PhysicsWorld::PhysicsWorld(World&) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Add(BoxCollider* c) {
  if (!c || c->serial_ != 0) return;
  c->serial_ = ++nextSerial_;
  if (c->serial_ == 0) c->serial_ = ++nextSerial_;  // 0 means "not taking part"
  c->index_ = colliders_.size();
  colliders_.push_back(Entry{c, glm::vec3(0.0f), false, !c->isTrigger});
  ++colliderSetVersion_;
  if (!c->isTrigger) ++solidColliderSetVersion_;
}

void PhysicsWorld::Remove(BoxCollider* c) {
  if (!c || c->serial_ == 0) return;
  c->serial_ = 0;
  ++colliderSetVersion_;
  if (colliders_[c->index_].solid || !c->isTrigger) ++solidColliderSetVersion_;
  // Its entry is emptied here and the list closed up before the next step, so taking a whole track
  // down costs once per collider, not once per collider per collider.
  colliders_[c->index_].collider = nullptr;
  ++removed_;
  // Forget its contacts: enabled again while overlapping, it raises enter again.
  pairs_.erase(
      std::remove_if(pairs_.begin(), pairs_.end(), [c](const Pair& p) { return p.a == c || p.b == c; }),
      pairs_.end());
}

void PhysicsWorld::Add(Rigidbody* b) {
  if (!b) return;
  for (const Body& e : bodies_)
    if (e.body == b) return;
  b->pendingVelocityChange = glm::vec3(0.0f);  // forces asked for while inactive do nothing
  bodies_.push_back(Body{b, {}, {}});
}

void PhysicsWorld::Remove(Rigidbody* b) {
  bodies_.erase(std::remove_if(bodies_.begin(), bodies_.end(), [b](const Body& e) { return e.body == b; }),
                bodies_.end());
}

void PhysicsWorld::Integrate(Body& b, float dt) {
  Rigidbody& rb = *b.body;
  glm::vec3 v = rb.velocity + rb.pendingVelocityChange;
  rb.pendingVelocityChange = glm::vec3(0.0f);
  if (rb.isKinematic) return;  // moved by the game only
  if (rb.useGravity) v += gravity * dt;
  if (rb.drag > 0.0f) v *= 1.0f / (1.0f + rb.drag * dt);
  for (int k = 0; k < 3; ++k)
    if (Frozen(rb, k)) v[k] = 0.0f;
  rb.velocity = v;
  if (v != glm::vec3(0.0f)) MoveWorld(rb.transform(), v * dt, b.parentMatrix);
}

inline int PhysicsWorld::Measure(const BoxCollider& c, Slot& slot) const {
  // The nearest body up the parents owns the collider. A destroyed object or parent takes no
  // part even before the end-of-frame teardown.
  int owner = kNoBody;
  const GameObject* const* bodies = bodyObjects_.data();
  const size_t bodyCount = bodyObjects_.size();
  const bool live = c.WalkBounds(slot.min, slot.max, [&owner, bodies, bodyCount](const GameObject& g) {
    if (g.destroyed()) return false;
    if (owner == kNoBody)
      for (size_t i = 0; i < bodyCount; ++i)
        if (bodies[i] == &g) {
          owner = int(i);
          break;
        }
    return true;
  });
  return live ? owner : kSkip;
}

void PhysicsWorld::CollectDrawOffsets(float fraction,
                                      std::vector<std::pair<const Transform*, glm::vec3>>& out) const {
  out.clear();
  for (const Body& b : bodies_) {
    const Rigidbody& rb = *b.body;
    if (!rb.isActiveAndEnabled()) continue;
    const glm::vec3 offset = rb.DrawOffset(fraction);
    if (offset != glm::vec3(0.0f)) out.emplace_back(&rb.transform(), offset);
  }
}

inline bool PhysicsWorld::SweptTouching(const Slot& s, const Slot& o) {
  // Sweep self back along its motion relative to the other, so nothing fast slips through.
  const glm::vec3 rel = s.sweep - o.sweep;
  const glm::vec3 sweptMin = glm::min(s.min, s.min - rel), sweptMax = glm::max(s.max, s.max - rel);
  return Touching(sweptMin, sweptMax, o.min, o.max);
}

void PhysicsWorld::Step(float dt) {
  if (stepping_ || dt <= 0.0f) return;
  stepping_ = true;
  ++stamp_;
  CloseUpRemoved();

  for (Body& b : bodies_) {
    b.body->stepStart = WorldPosition(b.body->transform(), b.parentMatrix);
    Integrate(b, dt);
  }

  // Bounds of every collider, once per step, and which body each belongs to.
  bodyObjects_.clear();
  for (const Body& b : bodies_) bodyObjects_.push_back(b.body->gameObject());
  slots_.resize(colliders_.size());
  for (Body& b : bodies_) b.slots.clear();
  for (size_t i = 0; i < colliders_.size(); ++i) {
    Entry& e = colliders_[i];
    const BoxCollider* c = e.collider;
    Slot& s = slots_[i];
    if (c) e.solid = !c->isTrigger;
    s.owner = c && c->enabled() && c->gameObject()->activeInHierarchy() ? Measure(*c, s) : kSkip;
    if (s.owner == kSkip) {
      e.hasLastCenter = false;
      continue;
    }
    s.sweep = glm::vec3(0.0f);
    if (e.hasLastCenter) {
      const glm::vec3 moved = (s.min + s.max) * 0.5f - e.lastCenter;
      if (glm::dot(moved, moved) < kMaxSweep * kMaxSweep) s.sweep = moved;
    }
    if (s.owner >= 0) bodies_[size_t(s.owner)].slots.push_back(int(i));
  }

  // Each body's colliders against everything that is not the body's own. A pair of two bodies is
  // handled once, with the body registered first.
  events_.clear();
  for (size_t bi = 0; bi < bodies_.size(); ++bi)
    for (size_t k = 0; k < bodies_[bi].slots.size(); ++k) {
      const int si = bodies_[bi].slots[k];
      const Slot& s = slots_[size_t(si)];  // a push moves it, so each pair reads it afresh
      for (size_t oi = 0; oi < slots_.size(); ++oi) {
        const Slot& o = slots_[oi];
        if (o.owner == kSkip || (o.owner >= 0 && o.owner <= int(bi))) continue;
        // Most pairs are far apart: the swept test here, inline, and the pair's work only for the rest.
        if (!SweptTouching(s, o)) continue;
        TestPair(int(bi), si, int(oi));
      }
    }

  pairs_.erase(
      std::remove_if(pairs_.begin(), pairs_.end(), [this](const Pair& p) { return p.stamp != stamp_; }),
      pairs_.end());
  for (size_t i = 0; i < colliders_.size(); ++i)
    if (slots_[i].owner != kSkip) {
      colliders_[i].lastCenter = (slots_[i].min + slots_[i].max) * 0.5f;
      colliders_[i].hasLastCenter = true;
    }

  for (Body& b : bodies_) {
    b.body->stepEnd = WorldPosition(b.body->transform(), b.parentMatrix);
    b.body->stepped = !b.body->isKinematic;
  }

  // Handlers may disable colliders, deactivate or destroy objects: each event checks again.
  for (size_t i = 0; i < events_.size(); ++i) Deliver(events_[i]);
  stepping_ = false;
}

void PhysicsWorld::CloseUpRemoved() {
  if (removed_ == 0) return;
  size_t kept = 0;
  for (Entry& e : colliders_)
    if (e.collider) {
      e.collider->index_ = kept;
      colliders_[kept++] = e;
    }
  colliders_.resize(kept);
  removed_ = 0;
}

void PhysicsWorld::TestPair(int bodyIndex, int selfSlot, int otherSlot) {
  const Slot& s = slots_[size_t(selfSlot)];
  const Slot& o = slots_[size_t(otherSlot)];
  BoxCollider* sc = colliders_[size_t(selfSlot)].collider;
  BoxCollider* oc = colliders_[size_t(otherSlot)].collider;

  const glm::vec3 rel = s.sweep - o.sweep;

  const bool trigger = sc->isTrigger || oc->isTrigger;
  glm::vec3 normal(0.0f);
  bool resolved = false;
  if (!trigger) {
    if (!bodies_[size_t(bodyIndex)].body->isKinematic) {
      resolved = Resolve(bodyIndex, s, o, rel, normal);
    } else if (o.owner >= 0 && !bodies_[size_t(o.owner)].body->isKinematic) {
      resolved = Resolve(o.owner, o, s, -rel, normal);
      normal = -normal;
    }
  }
  if (!resolved) normal = ContactNormal(s.min, s.max, o.min, o.max, rel);

  if (TouchedBefore(sc, oc)) return;
  pairs_.push_back(Pair{sc, oc, stamp_});
  GameObject* selfBody = bodies_[size_t(bodyIndex)].body->gameObject();
  GameObject* otherBody = o.owner >= 0 ? bodies_[size_t(o.owner)].body->gameObject() : nullptr;
  events_.push_back(Event{sc, oc, sc->serial_, oc->serial_, selfBody, otherBody, normal, trigger});
}

bool PhysicsWorld::Resolve(int moverBody, const Slot& m, const Slot& f, const glm::vec3& rel,
                           glm::vec3& normal) {
  Rigidbody& rb = *bodies_[size_t(moverBody)].body;
  const glm::vec3 depth = glm::min(m.max, f.max) - glm::max(m.min, f.min);
  if (depth.x <= 0.0f || depth.z <= 0.0f) return false;

  // Vertical first, judged by where the mover came from: landing on a surface (also when the
  // step carried it right through) or rising into a ceiling. Seams between flush boxes and a
  // track sliding underneath are thereby never mistaken for walls.
  if (!Frozen(rb, 1)) {
    const float up = f.max.y - m.min.y;
    const float down = m.max.y - f.min.y;
    glm::vec3 push(0.0f);
    if (up > 0.0f && m.min.y - rel.y >= f.max.y - kStepOffset) {
      push.y = up;
      rb.velocity.y = std::max(rb.velocity.y, 0.0f);
    } else if (down > 0.0f && m.max.y - rel.y <= f.min.y + kStepOffset) {
      push.y = -down;
      rb.velocity.y = std::min(rb.velocity.y, 0.0f);
    }
    if (push.y != 0.0f) {
      MoveBody(moverBody, push);
      normal = glm::vec3(0.0f, push.y > 0.0f ? 1.0f : -1.0f, 0.0f);
      return true;
    }
  }

  // Otherwise sideways, along the free horizontal axis that needs the shorter push.
  if (depth.y <= 0.0f) return false;
  int axis = -1;
  for (int k : {0, 2})
    if (!Frozen(rb, k) && (axis < 0 || depth[k] < depth[axis])) axis = k;
  if (axis < 0) return false;
  const float sign = (m.min[axis] + m.max[axis]) >= (f.min[axis] + f.max[axis]) ? 1.0f : -1.0f;
  glm::vec3 push(0.0f);
  push[axis] = sign * depth[axis];
  if (rb.velocity[axis] * sign < 0.0f) rb.velocity[axis] = 0.0f;
  MoveBody(moverBody, push);
  normal = glm::vec3(0.0f);
  normal[axis] = sign;
  return true;
}

void PhysicsWorld::MoveBody(int bodyIndex, const glm::vec3& delta) {
  Body& b = bodies_[size_t(bodyIndex)];
  MoveWorld(b.body->transform(), delta, b.parentMatrix);
  for (int si : b.slots) {
    Slot& s = slots_[size_t(si)];
    s.min += delta;
    s.max += delta;
    s.sweep += delta;
  }
}

bool PhysicsWorld::TouchedBefore(const BoxCollider* a, const BoxCollider* b) {
  for (Pair& p : pairs_)
    if ((p.a == a && p.b == b) || (p.a == b && p.b == a)) {
      p.stamp = stamp_;
      return true;
    }
  return false;
}

bool PhysicsWorld::StillTakesPart(const BoxCollider* c, uint32_t serial) const {
  if (c->serial_ != serial || !c->enabled() || !c->gameObject()->activeInHierarchy()) return false;
  for (const Transform* t = &c->gameObject()->transform; t; t = t->parent())
    if (t->gameObject()->destroyed()) return false;
  return true;
}

void PhysicsWorld::Deliver(const Event& e) {
  auto live = [&] { return StillTakesPart(e.self, e.selfSerial) && StillTakesPart(e.other, e.otherSerial); };
  if (!live()) return;
  const Collision toSelf{e.other->gameObject(), e.other, e.normal};
  const Collision toOther{e.self->gameObject(), e.self, -e.normal};
  GameObject* const targets[4] = {e.self->gameObject(), e.selfBody, e.other->gameObject(), e.otherBody};
  for (int t = 0; t < 4; ++t) {
    GameObject* g = targets[t];
    if (!g || (t % 2 == 1 && g == targets[t - 1])) continue;
    const Collision& info = t < 2 ? toSelf : toOther;
    // Every component hears it, as scripts do; index loop, as a handler may add components.
    for (size_t i = 0; i < g->components().size(); ++i) {
      if (!live()) return;
      Component* c = g->components()[i].get();
      if (e.trigger)
        c->OnTriggerEnter(info);
      else
        c->OnCollisionEnter(info);
    }
  }
}

}  // namespace eng
