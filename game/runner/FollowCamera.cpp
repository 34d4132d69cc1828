#include "game/runner/FollowCamera.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "game/runner/Norrik.h"
#include "game/ui/Access.h"

namespace game {

static_assert(FollowCamera::kRunConstraints == 122);

float FollowCamera::Line() const {
  return norrik ? float(norrik->currentLine) : 0.0f;
}

void FollowCamera::SetRunnerConstraints(int constraints) {
  if (!norrik) return;
  if (auto* rb = norrik->GetComponent<eng::Rigidbody>()) rb->constraints = constraints;
}

void FollowCamera::ChangeToBodyPlayView(float rate, int line) {
  followRate = rate;
  ChangeOffset({float(line), 4.8f, -4.32f});
  SetRunnerConstraints(kRunConstraints);
}

void FollowCamera::ChangeToCarView(float rate) {
  followRate = rate;
  ChangeOffset({Line(), 4.4f, -5.8f});
}

void FollowCamera::ChangeToTankView(float rate) {
  followRate = rate;
  ChangeOffset({Line(), 4.8f, -5.32f});
}

void FollowCamera::ChangeToPlaneView(float rate) {
  followRate = rate;
  ChangeOffset({Line(), 5.5f, -4.62f});
  SetRunnerConstraints(eng::kFreezeAll);
  climbSpeed = kPlaneClimbSpeed;  // after ChangeOffset, which clears it
}

void FollowCamera::ChangeToSlideView(float rate) {
  followRate = rate;
  ChangeOffset({Line(), 3.5f, -4.0f});
}

void FollowCamera::ChangeToDeathView(float rate) {
  followRate = rate;
  ChangeOffset({Line(), 5.0f, -10.0f});
  holdAboveGround_ = true;  // after ChangeOffset, which clears it
}

void FollowCamera::ChangeToYachtView() {
  ChangeOffset({Line(), 2.0f, -4.0f});
}

void FollowCamera::ChangeOffset(const glm::vec3& newOffset) {
  offset = newOffset;
  timer.Restart();
  climbSpeed = 0.0f;
  holdAboveGround_ = false;
}

void FollowCamera::LateUpdate() {
  const float dt = world().time.deltaTime;
  timer.Advance(dt);
  Norrik* runner = norrik.get();
  if (!runner) return;
  eng::Transform& cam = transform();
  eng::Transform& body = runner->transform();

  const glm::vec3 runnerPos = body.position();
  float followY = runnerPos.y;
  if (holdAboveGround_) {
    // A runner sinking in water or fallen off the track is watched from above the ground, not
    // followed under the world.
    const float groundY = (body.parent() ? body.parent()->position().y : 0.0f) + kGroundLine;
    followY = std::max(followY, groundY);
  }
  // With reduced motion the view holds still: it stays over the middle column and does not rise with a jump.
  const bool still = Access::ReducedMotion(world());
  if (still && runner->jumpWatch.running())
    followY = std::min(followY, (body.parent() ? body.parent()->position().y : 0.0f) + kGroundLine);
  const glm::vec3 target(still ? 0.0f : offset.x, followY + offset.y, runnerPos.z + offset.z);
  const float t = std::clamp(followRate * dt, 0.0f, 1.0f);
  cam.SetPosition(cam.position() + (target - cam.position()) * t);

  // Each angle moves as a plain number of degrees (read back in [0, 360)). Only the view reads the turn (the
  // climb below reads the height), so an unseen world leaves it.
  if (!world().unseen) {
    const float t2 = std::clamp(followRate * 0.7f * dt, 0.0f, 1.0f);
    const glm::vec3 e = cam.localEulerAngles();
    cam.SetLocalEulerAngles(e + (glm::vec3(kTiltDegrees, 0.0f, 0.0f) - e) * t2);
  }

  if (timer.elapsed < kClimbSeconds && cam.localPosition.y < kClimbCeiling && climbSpeed > 0.1f) {
    const float step = climbSpeed * dt;
    if (body.localPosition.y + step < kPlaneHeight)
      body.localPosition.y += step;
    else
      body.localPosition.y = kPlaneHeight;
  }
}

}  // namespace game
