#pragma once
#include <array>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/physics/BoxCollider.h"

namespace game {

// Poses the runner model's limbs from the body animator's parameters: a run cycle, a tuck or a full
// back flip in a jump, a low slide, arms up in a fall, and a death pose. While sliding it also
// lowers the runner's box collider so a slide passes under high bars.
class RunnerPose : public eng::Component {
 public:
  eng::Handle<eng::Animator> animator;     // the body form's
  eng::Handle<eng::GameObject> model;      // the runner model: mesh parts and the "Rig" as children
  eng::Handle<eng::BoxCollider> collider;  // the runner's
  float slideColliderHeight = 0.8f;
  float runCyclesPerSecond = 2.2f;
  float flipSeconds = 0.9f;  // one full back flip; a jump lasts about 1.1 s

  enum Bone { Hips, Torso, Head, LeftArm, RightArm, LeftLeg, RightLeg, BoneCount };

  void Start() override;
  void LateUpdate() override;
  void OnDisable() override;

  // The bone angles (Euler degrees) and hips offset of the last pose, for tests.
  const glm::vec3& angles(Bone b) const { return current_[b]; }
  glm::vec3 hipsOffset() const { return hipsOffset_; }
  float flipAngle() const { return flipAngle_; }

 private:
  struct Target {
    std::array<glm::vec3, BoneCount> angles{};
    glm::vec3 hipsOffset{0.0f};
  };
  void FindRig();
  Target RunTarget() const;
  void Apply();
  void SetCollider(bool low);

  std::array<eng::Transform*, BoneCount> bones_{};
  std::array<glm::vec3, BoneCount> rest_{};
  std::array<glm::vec3, BoneCount> current_{};
  struct PartLink {
    eng::Handle<eng::GameObject> part;
    Bone bone;
  };
  std::vector<PartLink> parts_;
  eng::Handle<eng::GameObject> rigRoot_;
  glm::vec3 hipsOffset_{0.0f};
  float phase_ = 0.0f;
  float flipTime_ = 0.0f;
  float flipAngle_ = 0.0f;
  bool wasJumping_ = false;
  bool haveCollider_ = false;
  glm::vec3 standCenter_{0.0f}, standSize_{1.0f};
};

}  // namespace game
