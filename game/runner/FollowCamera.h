#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/physics/Rigidbody.h"
#include "game/runner/Stopwatch.h"

namespace game {

class Norrik;

// Keeps the game camera behind and above the runner. Each view is a target offset and an approach
// rate; sideways it follows the column index, otherwise the runner's height and depth. The plane
// view also lifts the runner into the air.
class FollowCamera : public eng::Component {
 public:
  eng::Handle<Norrik> norrik;
  glm::vec3 offset{0.0f};    // target offset from the runner (x: the column index)
  Stopwatch timer;           // restarted by every view change
  float climbSpeed = 0.0f;   // units per second; only the plane view climbs
  float followRate = 10.0f;  // per second

  // Position x and z and every rotation frozen: the runner moves only vertically under physics.
  static constexpr int kRunConstraints = eng::kFreezePositionX | eng::kFreezePositionZ | eng::kFreezeRotation;
  static constexpr float kTiltDegrees = 25.0f;
  static constexpr float kPlaneHeight = 4.45f;
  static constexpr float kPlaneClimbSpeed = 4.0f;
  static constexpr float kClimbSeconds = 1.0f;
  static constexpr float kClimbCeiling = 11.4f;  // camera height above which the climb stops
  static constexpr float kGroundLine = 0.45f;    // the runner's local height standing on the track

  void ChangeToBodyPlayView(float rate, int line);
  void ChangeToCarView(float rate);
  void ChangeToTankView(float rate);
  void ChangeToPlaneView(float rate);
  void ChangeToSlideView(float rate);
  void ChangeToDeathView(float rate);
  void ChangeToYachtView();
  void ChangeOffset(const glm::vec3& newOffset);

  void LateUpdate() override;

 private:
  bool holdAboveGround_ = false;  // the death view: a runner sinking in water is watched from above
  float Line() const;
  void SetRunnerConstraints(int constraints);
};

}  // namespace game
