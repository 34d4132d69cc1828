// A run that ends in a vehicle or in water, the continue after it, and the camera around both.
#include <gtest/gtest.h>

#include "engine/core/InputEvent.h"
#include "engine/render/Camera.h"
#include "game/runner/CameraManager.h"
#include "game/runner/RunnerSnapshot.h"
#include "tests/runner/RunnerWorld.h"

namespace {

using game::RunnerConstants;

// The tests hand an obstacle straight to HandleCollisionWith, so a death comes at a known moment
// and does not depend on the runner reaching anything.
class VehicleDeath : public RunnerWorld {
 protected:
  // The tag is the same for each obstacle while the name tells the kind, such as "RockWall" or
  // "Water". It is placed in the runner's present column, so X() must already be settled.
  eng::GameObject* Obstacle(const std::string& name) {
    eng::GameObject* o = world().CreateObject(name);
    o->tag = "obstacle";
    o->transform.localPosition = {X(), 0.8f, 0.0f};
    o->AddComponent<eng::BoxCollider>();
    return o;
  }
  // Reads the car's second child. The checks use activeSelf, the child's own flag, so a hidden car
  // does not make its wreck look switched off.
  eng::GameObject* Wreck() const { return norrik->car->transform().GetChild(1)->gameObject(); }
  float PowerBarWidth() const { return powerBar->gameObject()->GetComponent<eng::RectTransform>()->size.x; }
};

TEST_F(VehicleDeath, TheCarAndItsWreckStayThroughTheDeathDelayAndTheContinueStartsOnFootWithAnEmptyBar) {
  BeginAndSettle();
  norrik->Metamorphose("key");
  Seconds(1.0f);
  norrik->HandleCollisionWith(Obstacle("RockWall"));
  ASSERT_TRUE(norrik->dead);
  // Past the car's 6 s and past the death panel's delay: nothing of the death view changes.
  Seconds(RunnerConstants::PowerDuration + 0.5f);
  EXPECT_EQ(norrik->currentShape.get(), Form("car"));
  EXPECT_TRUE(norrik->car->gameObject()->activeSelf());
  EXPECT_TRUE(Wreck()->activeSelf());
  EXPECT_EQ(camera->offset, glm::vec3(0.0f, 5.0f, -10.0f)) << "still the death view";
  EXPECT_FLOAT_EQ(norrik->PowerFraction(), 0.0f) << "the power ended with the run";

  norrik->Respawn();
  Frames(1);
  EXPECT_EQ(norrik->currentShape.get(), Form("body"));
  EXPECT_FALSE(Wreck()->activeSelf()) << "the smoke and sparks go with the car";
  EXPECT_FLOAT_EQ(PowerBarWidth(), 0.0f);
  EXPECT_TRUE(norrik->powerWatch.stopped);
  // The drop from height 10 is not cut short by a vehicle timer zeroing the velocity.
  Seconds(0.5f);
  // The limit is well away from zero, so a velocity zeroed shortly before this check would fail
  // it.
  EXPECT_LT(norrik->GetComponent<eng::Rigidbody>()->velocity.y, -3.0f);

  // The next car comes clean.
  Seconds(2.0f);
  norrik->Metamorphose("key");
  Frames(1);
  EXPECT_FALSE(Wreck()->activeSelf());
  // The bar is 300 wide when full, so more than 290 one frame after the pickup means a fresh power
  // and not the rest of an old one.
  EXPECT_GT(PowerBarWidth(), 290.0f);
}

TEST_F(VehicleDeath, AVehicleTakenInFlightComesDownToTheTrack) {
  // Both vehicles are tried in the same world, so each round ends by going back to the body before
  // the next begins.
  for (const char* token : {"key", "bullet"}) {
    SCOPED_TRACE(token);
    BeginAndSettle();
    norrik->Metamorphose("hat");
    Seconds(1.5f);
    // Without this the landing check could pass for a runner that had never left the ground.
    ASSERT_GT(Y(), 4.0f);
    norrik->Metamorphose(token);
    Seconds(1.5f);
    EXPECT_NEAR(Y(), 0.46f, 0.02f);
    // Flight must not leave its own constraints on the rigidbody once a vehicle has taken over.
    EXPECT_EQ(norrik->GetComponent<eng::Rigidbody>()->constraints, game::FollowCamera::kRunConstraints);
    norrik->Metamorphose("body");
    Seconds(0.5f);
  }
}

TEST_F(VehicleDeath, AfterADeathInWaterTheCameraStaysAboveTheGroundWithTheRunnerInSight) {
  BeginAndSettle();
  norrik->HandleCollisionWith(Obstacle("Water"));
  ASSERT_TRUE(norrik->dead);
  // Starts far above any real height, so the first frame replaces it. Sampling each of the 180
  // frames catches a brief dip that a single check at the end would miss.
  float lowest = 1e9f;
  for (int f = 0; f < 180; ++f) {
    Frames(1);
    lowest = std::min(lowest, camera->transform().position().y);
  }
  EXPECT_LT(Y(), 0.0f) << "the runner sank";
  EXPECT_GT(lowest, 0.45f + 4.0f) << "the death view never goes below the ground";
  // The runner is inside the view's vertical field.
  const glm::vec3 toRunner = norrik->transform().position() - camera->transform().position();
  // The angle down from the horizontal to the runner: 5 below and 10 ahead would give atan2(5,
  // 10), about 26.6 degrees. It may differ from the camera's pitch by less than half the field of
  // view.
  const float below = glm::degrees(std::atan2(-toRunner.y, toRunner.z));
  const auto* lens = camera->gameObject()->GetComponentInChildren<eng::Camera>();
  EXPECT_LT(std::abs(below - camera->transform().localEulerAngles().x), lens->fieldOfView * 0.5f);
  // The snapshot tells the driver where the camera is.
  const auto snap = game::RunnerSnapshot(world());
  EXPECT_GT(snap["camera"]["position"][1].get<float>(), 4.45f);
}

TEST_F(VehicleDeath, KeyCSwitchesTheViewAndTheFollowCameraKeepsFollowing) {
  BeginAndSettle();
  auto* switcher = world().FindObjectOfType<game::CameraManager>();
  ASSERT_NE(switcher, nullptr);
  eng::InputEvent c;
  // Only the key press is queued, with no release, and the same event is sent again later to
  // switch back.
  c.kind = eng::InputEvent::Kind::KeyDown;
  c.key = "C";
  engine->QueueInput(c);
  Frames(1);
  EXPECT_TRUE(camera->isActiveAndEnabled()) << "the follower is never switched off";
  norrik->MoveLeft();
  Seconds(1.5f);
  EXPECT_NEAR(camera->transform().position().x, -1.0f, 0.01f)
      << "the camera followed while the side view was on";
  engine->QueueInput(c);
  Frames(1);
  // No camera in the switcher's list may sit on the follower's own object, or switching that
  // camera off by its object would stop the following too.
  for (const auto& cam : switcher->cameras) EXPECT_NE(cam->gameObject(), camera->gameObject());
  EXPECT_TRUE(camera->gameObject()->GetComponentInChildren<eng::Camera>()->isActiveAndEnabled());
}

}  // namespace
