#include "game/runner/RunnerPose.h"

#include <array>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "game/art/AnimatorParams.h"
#include "game/art/RunnerArt.h"
#include "game/run/GameManager.h"
#include "game/ui/Access.h"

namespace game {

namespace {

constexpr float kTau = 6.2831853f;
constexpr float kBlendRate = 14.0f;  // per second, how fast limbs reach a new pose

const char* BoneName(RunnerPose::Bone b) {
  switch (b) {
    case RunnerPose::Hips:
      return "Hips";
    case RunnerPose::Torso:
      return "Torso";
    case RunnerPose::Head:
      return "HeadPivot";
    case RunnerPose::LeftArm:
      return "LeftArmPivot";
    case RunnerPose::RightArm:
      return "RightArmPivot";
    case RunnerPose::LeftLeg:
      return "LeftLegPivot";
    case RunnerPose::RightLeg:
      return "RightLegPivot";
    default:
      return "";
  }
}

// The bones each one hangs from, from the rig down.
// The bones a part hangs from, from the rig down (at most three; unused slots are kNoBone).
constexpr int kNoBone = -1;
std::array<int, 3> Chain(RunnerPose::Bone b) {
  using R = RunnerPose;
  switch (b) {
    case R::Hips:
      return {R::Hips, kNoBone, kNoBone};
    case R::Torso:
      return {R::Hips, R::Torso, kNoBone};
    case R::Head:
      return {R::Hips, R::Torso, R::Head};
    case R::LeftArm:
      return {R::Hips, R::Torso, R::LeftArm};
    case R::RightArm:
      return {R::Hips, R::Torso, R::RightArm};
    case R::LeftLeg:
      return {R::Hips, R::LeftLeg, kNoBone};
    case R::RightLeg:
      return {R::Hips, R::RightLeg, kNoBone};
    default:
      return {kNoBone, kNoBone, kNoBone};
  }
}

}  // namespace

void RunnerPose::Start() {
  FindRig();
  if (eng::BoxCollider* box = collider.get()) {
    standCenter_ = box->center;
    standSize_ = box->size;
    haveCollider_ = true;
  }
}

void RunnerPose::FindRig() {
  parts_.clear();
  bones_.fill(nullptr);
  eng::GameObject* root = model.get();
  if (!root) return;
  eng::Transform* rig = root->transform.Find(art::RunnerArt::RigName());
  if (!rig) return;
  rigRoot_ = rig->gameObject();
  for (int b = 0; b < BoneCount; ++b) {
    bones_[b] = rig->Find(BoneName(Bone(b)));
    if (bones_[b]) rest_[b] = bones_[b]->localPosition;
  }
  for (const art::RunnerArt::Part& p : art::RunnerArt::Parts()) {
    eng::Transform* t = root->transform.Find(p.node);
    if (!t) continue;
    for (int b = 0; b < BoneCount; ++b)
      if (p.bone == BoneName(Bone(b))) parts_.push_back({t->gameObject(), Bone(b)});
  }
}

RunnerPose::Target RunnerPose::RunTarget() const {
  Target t;
  const float s = eng::math::Sin(phase_);
  t.angles[LeftLeg] = {35.0f * s, 0, 0};
  t.angles[RightLeg] = {-35.0f * s, 0, 0};
  t.angles[LeftArm] = {-30.0f * s, 0, 4.0f};
  t.angles[RightArm] = {30.0f * s, 0, -4.0f};
  t.angles[Torso] = {8.0f, 0, 0};  // a little forward
  t.hipsOffset = {0.0f, 0.035f * std::abs(eng::math::Cos(phase_)), 0.0f};
  return t;
}

void RunnerPose::LateUpdate() {
  eng::Animator* a = animator.get();
  const float dt = world().time.deltaTime;
  const bool dead = a && a->GetBool(params::dead);
  const bool slide = a && a->GetBool(params::slide);
  const bool jump = a && a->GetBool(params::jump);
  const bool flip = a && a->GetBool(params::backFlip);
  const bool fall = a && a->GetBool(params::fall);
  const bool left = a && a->GetBool(params::left);
  const bool right = a && a->GetBool(params::right);

  SetCollider(slide && !dead);

  Target t;
  if (dead) {
    // On his back, arms out.
    t.angles[Hips] = {-85.0f, 0, 0};
    t.hipsOffset = {0.0f, -0.56f, -0.1f};
    t.angles[LeftArm] = {-20.0f, 0, -70.0f};
    t.angles[RightArm] = {-20.0f, 0, 70.0f};
    t.angles[LeftLeg] = {-5.0f, 0, -10.0f};
    t.angles[RightLeg] = {-5.0f, 0, 10.0f};
    t.angles[Head] = {15.0f, 0, 0};
  } else if (slide) {
    // Low, leaning back, legs ahead.
    t.angles[Hips] = {-45.0f, 0, 0};
    t.hipsOffset = {0.0f, -0.38f, 0.0f};
    t.angles[Torso] = {-10.0f, 0, 0};
    t.angles[Head] = {35.0f, 0, 0};
    t.angles[LeftLeg] = {-40.0f, 0, 0};
    t.angles[RightLeg] = {-30.0f, 0, 0};
    t.angles[LeftArm] = {35.0f, 0, -25.0f};
    t.angles[RightArm] = {35.0f, 0, 25.0f};
  } else if (jump) {
    // Tucked: knees up, arms forward.
    t.angles[LeftLeg] = {-75.0f, 0, 0};
    t.angles[RightLeg] = {-65.0f, 0, 0};
    t.angles[LeftArm] = {-70.0f, 0, -15.0f};
    t.angles[RightArm] = {-70.0f, 0, 15.0f};
    t.angles[Torso] = {20.0f, 0, 0};
    t.hipsOffset = {0.0f, 0.08f, 0.0f};
  } else if (fall) {
    // Arms up, legs pedalling a little.
    const float s = eng::math::Sin(phase_ * 0.7f);
    t.angles[LeftArm] = {-160.0f, 0, -20.0f};
    t.angles[RightArm] = {-160.0f, 0, 20.0f};
    t.angles[LeftLeg] = {-15.0f + 15.0f * s, 0, 0};
    t.angles[RightLeg] = {-15.0f - 15.0f * s, 0, 0};
  } else if (game::GameManager::shared(world()).speed > 0.1f) {
    t = RunTarget();
  } else {
    // Waiting at the menu: arms loose, a slow breath.
    const float breath = eng::math::Sin(phase_ * 0.25f);
    t.angles[LeftArm] = {0.0f, 0, 6.0f + 2.0f * breath};
    t.angles[RightArm] = {0.0f, 0, -6.0f - 2.0f * breath};
    t.angles[Head] = {-4.0f + 2.0f * breath, 0, 0};
    t.hipsOffset = {0.0f, 0.008f * breath, 0.0f};
  }
  if (!dead && !slide) {
    // Lean into a column change (his left is -x).
    if (left) t.angles[Torso].z += 10.0f;
    if (right) t.angles[Torso].z -= 10.0f;
  }

  // The flip turns the whole figure about the hips, head going back first; with reduced motion it stays upright.
  if (jump && flip && !dead && !Access::ReducedMotion(world())) {
    if (!wasJumping_) flipTime_ = 0.0f;
    flipTime_ += dt;
    flipAngle_ = -360.0f * std::clamp(flipTime_ / flipSeconds, 0.0f, 1.0f);
  } else {
    flipTime_ = 0.0f;
    flipAngle_ = 0.0f;
  }
  wasJumping_ = jump;

  // Wrapped after whole cycles of every rhythm used above.
  phase_ = std::fmod(phase_ + dt * kTau * runCyclesPerSecond, kTau * 40.0f);
  const float k = std::clamp(dt * kBlendRate, 0.0f, 1.0f);
  for (int b = 0; b < BoneCount; ++b) current_[b] += (t.angles[b] - current_[b]) * k;
  hipsOffset_ += (t.hipsOffset - hipsOffset_) * k;
  // The limbs only show: the rules read the collider above and nothing of the model.
  if (!world().unseen) Apply();
}

void RunnerPose::Apply() {
  if (!bones_[Hips]) return;
  std::array<glm::mat4, BoneCount> local{};
  for (int b = 0; b < BoneCount; ++b) {
    if (!bones_[b]) continue;
    glm::vec3 angles = current_[b];
    glm::vec3 pos = rest_[b];
    if (b == Hips) {
      angles.x += flipAngle_;
      pos += hipsOffset_;
    }
    bones_[b]->localPosition = pos;
    bones_[b]->SetLocalEulerAngles(angles);
    local[b] = bones_[b]->LocalMatrix();
  }
  // Each mesh part takes its bone's pose in the model's space (the rig sits at the model origin), worked out
  // once per bone for all the parts it carries.
  const glm::mat4 rig = rigRoot_ ? rigRoot_->transform.LocalMatrix() : glm::mat4(1.0f);
  struct Pose {
    glm::vec3 position;
    glm::quat rotation;
  };
  // Bones come after the ones they hang from, so each chain is its parent's times its own matrix.
  std::array<glm::mat4, BoneCount> chain;
  std::array<Pose, BoneCount> poses;
  for (int bone = 0; bone < BoneCount; ++bone) {
    const std::array<int, 3> links = Chain(Bone(bone));
    int parent = kNoBone;
    for (int i = 1; i < 3; ++i)
      if (links[size_t(i)] == bone) parent = links[size_t(i - 1)];
    const glm::mat4& base = parent == kNoBone ? rig : chain[size_t(parent)];
    chain[size_t(bone)] = bones_[bone] ? base * local[bone] : base;
    const glm::mat4& m = chain[size_t(bone)];
    poses[bone] = {glm::vec3(m[3]), glm::normalize(glm::quat_cast(glm::mat3(m)))};
  }
  for (const PartLink& link : parts_) {
    eng::GameObject* part = link.part.get();
    if (!part) continue;
    part->transform.localPosition = poses[link.bone].position;
    part->transform.localRotation = poses[link.bone].rotation;
  }
}

void RunnerPose::SetCollider(bool low) {
  eng::BoxCollider* box = collider.get();
  if (!box || !haveCollider_) return;
  if (low) {
    // Feet stay where they are; only the top comes down.
    const float bottom = standCenter_.y - standSize_.y * 0.5f;
    box->size = {standSize_.x, slideColliderHeight, standSize_.z};
    box->center = {standCenter_.x, bottom + slideColliderHeight * 0.5f, standCenter_.z};
  } else {
    box->size = standSize_;
    box->center = standCenter_;
  }
}

void RunnerPose::OnDisable() {
  SetCollider(false);
}

}  // namespace game
