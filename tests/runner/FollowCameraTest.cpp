#include <gtest/gtest.h>

#include <functional>

#include "engine/physics/Rigidbody.h"
#include "game/runner/RunnerPose.h"
#include "game/runner/RunnerSnapshot.h"
#include "tests/runner/RunnerWorld.h"

namespace {

class FollowCameraViews : public RunnerWorld {
 protected:
  eng::Rigidbody* Rb() { return norrik->GetComponent<eng::Rigidbody>(); }
};

TEST_F(FollowCameraViews, ViewsSetOffsetRateAndConstraints) {
  BeginAndSettle();
  norrik->MoveLeft();
  Seconds(0.3f);
  ASSERT_EQ(norrik->currentLine, -1);
  constexpr int kUntouched = 1000;  // a marker: this view leaves the constraints alone
  struct Case {
    const char* view;
    std::function<void(game::FollowCamera&)> issue;
    glm::vec3 offset;
    float rate;
    int constraints;
    float climb;
  };
  const Case cases[] = {
      {"body", [](game::FollowCamera& c) { c.ChangeToBodyPlayView(3.0f, 1); }, {1, 4.8f, -4.32f}, 3, 122, 0},
      {"car", [](game::FollowCamera& c) { c.ChangeToCarView(7.0f); }, {-1, 4.4f, -5.8f}, 7, kUntouched, 0},
      {"tank", [](game::FollowCamera& c) { c.ChangeToTankView(5.0f); }, {-1, 4.8f, -5.32f}, 5, kUntouched, 0},
      {"plane", [](game::FollowCamera& c) { c.ChangeToPlaneView(4.0f); }, {-1, 5.5f, -4.62f}, 4, 126, 4},
      {"slide",
       [](game::FollowCamera& c) { c.ChangeToSlideView(4.0f); },
       {-1, 3.5f, -4.0f},
       4,
       kUntouched,
       0},
      {"death",
       [](game::FollowCamera& c) { c.ChangeToDeathView(2.0f); },
       {-1, 5.0f, -10.0f},
       2,
       kUntouched,
       0},
      // The yacht view keeps the rate it finds.
      {"yacht", [](game::FollowCamera& c) { c.ChangeToYachtView(); }, {-1, 2.0f, -4.0f}, 9, kUntouched, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    camera->followRate = 9.0f;
    camera->timer.elapsed = 3.0f;
    Rb()->constraints = kUntouched;
    c.issue(*camera);
    EXPECT_EQ(camera->offset, c.offset);
    EXPECT_FLOAT_EQ(camera->followRate, c.rate);
    EXPECT_EQ(Rb()->constraints, c.constraints);
    EXPECT_FLOAT_EQ(camera->climbSpeed, c.climb);
    EXPECT_FLOAT_EQ(camera->timer.elapsed, 0.0f);
    EXPECT_TRUE(camera->timer.running());
  }
  Rb()->constraints = 122;
}

TEST_F(FollowCameraViews, RunnerPicksTheViewAndRateForItsForm) {
  BeginAndSettle();
  struct Case {
    const char* token;
    float enterRate;    // on taking the token
    float refreshRate;  // on a column change in that form
    float offsetY;
  };
  const Case cases[] = {
      {"key", 2, 7, 4.4f}, {"hat", 4, 6, 5.5f}, {"bullet", 2, 5, 4.8f}, {"body", 10, 6, 4.8f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    norrik->Metamorphose(c.token);
    EXPECT_FLOAT_EQ(camera->followRate, c.enterRate);
    EXPECT_FLOAT_EQ(camera->offset.y, c.offsetY);
    norrik->RefreshCamera();
    EXPECT_FLOAT_EQ(camera->followRate, c.refreshRate);
    EXPECT_FLOAT_EQ(camera->offset.y, c.offsetY);
  }
}

TEST_F(FollowCameraViews, TheRunBringsTheCameraRoundBehindTheRunner) {
  // At the menu the camera faces the runner; the run's first column change sets rate 6, so it
  // swings round behind him within about a second.
  EXPECT_NEAR(camera->transform().localEulerAngles().y, 180.0f, 1e-3f);
  Begin();
  EXPECT_FLOAT_EQ(camera->followRate, 6.0f);
  Seconds(1.5f);
  const glm::vec3 p = camera->transform().position();
  EXPECT_NEAR(p.x, 0.0f, 0.01f);
  EXPECT_NEAR(p.z, -4.32f, 0.01f);
  EXPECT_NEAR(camera->transform().localEulerAngles().x, 25.0f, 0.1f);
  EXPECT_NEAR(camera->transform().localEulerAngles().y, 0.0f, 0.5f);
}

TEST_F(FollowCameraViews, SidewaysTheCameraFollowsTheColumnIndex) {
  BeginAndSettle();
  for (int line : {-1, 0, 1}) {
    SCOPED_TRACE(line);
    while (norrik->currentLine > line) norrik->MoveLeft();
    while (norrik->currentLine < line) norrik->MoveRight();
    Seconds(2.0f);
    const glm::vec3 p = camera->transform().position();
    EXPECT_NEAR(p.x, float(line), 1e-3f);
    EXPECT_NEAR(p.y, Y() + 4.8f, 1e-3f);
    EXPECT_NEAR(p.z, -4.32f, 1e-3f);
    EXPECT_NEAR(X(), 1.2f * float(line), 1e-4f);
  }
}

TEST_F(FollowCameraViews, ThePlaneClimbsTo445AndStaysThroughColumnChanges) {
  BeginAndSettle();
  norrik->Metamorphose("hat");
  Seconds(0.5f);
  EXPECT_NEAR(Y(), 0.45f + 4.0f * 0.5f, 0.05f);
  // One second of climbing at 4 per second from the ground falls just short of the ceiling...
  Seconds(0.7f);
  EXPECT_GT(Y(), 4.3f);
  EXPECT_LE(Y(), 4.45f);
  // ...and every column change restarts the climb, so the plane stays at 4.45.
  for (int i = 0; i < 3; ++i) {
    norrik->MoveLeft();
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(Y(), 4.45f);
    norrik->MoveRight();
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(Y(), 4.45f);
  }
  // The physics body is frozen in flight; when the plane ends the runner falls back down.
  EXPECT_EQ(norrik->GetComponent<eng::Rigidbody>()->constraints, 126);
  Seconds(3.0f);
  EXPECT_EQ(norrik->currentShape.get(), Form("body"));
  EXPECT_NEAR(Y(), 0.45f, 0.02f);
}

// ---- The runner's pose ----

TEST_F(FollowCameraViews, SlidingLowersTheColliderFeetUnchanged) {
  BeginAndSettle();
  const glm::vec3 center = RunnerBox()->center, size = RunnerBox()->size;
  norrik->Slide();
  Frames(8);
  EXPECT_FLOAT_EQ(RunnerBox()->size.y, 0.8f);
  EXPECT_FLOAT_EQ(RunnerBox()->center.y - RunnerBox()->size.y * 0.5f, center.y - size.y * 0.5f);
  auto* pose = norrik->body->GetComponent<game::RunnerPose>();
  EXPECT_LT(pose->hipsOffset().y, -0.2f);
  Seconds(1.0f);
  EXPECT_EQ(RunnerBox()->size, size);
  EXPECT_EQ(RunnerBox()->center, center);
}

TEST_F(FollowCameraViews, BackFlipTurnsAFullCircleInTheAir) {
  Begin();  // the opening jump flips
  auto* pose = norrik->body->GetComponent<game::RunnerPose>();
  Seconds(0.45f);
  EXPECT_LT(pose->flipAngle(), -150.0f);
  EXPECT_GT(pose->flipAngle(), -210.0f);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(pose->flipAngle(), -360.0f);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(pose->flipAngle(), 0.0f);
}

TEST_F(FollowCameraViews, DeathPoseLiesDown) {
  BeginAndSettle();
  norrik->Die();
  Seconds(1.0f);
  auto* pose = norrik->body->GetComponent<game::RunnerPose>();
  EXPECT_LT(pose->angles(game::RunnerPose::Hips).x, -70.0f);
  // The head part follows its bone: low, near the ground.
  eng::Transform* head = norrik->body->transform().Find("Head");
  ASSERT_NE(head, nullptr);
  EXPECT_LT(head->localPosition.y, 0.6f);
}

// ---- Snapshot for the headless driver ----

TEST_F(FollowCameraViews, SnapshotSections) {
  BeginAndSettle();
  norrik->Metamorphose("bullet");
  Seconds(3.0f);
  const nlohmann::ordered_json j = game::RunnerSnapshot(world());
  const auto& r = j.at("runner");
  EXPECT_EQ(r.at("form"), "tank");
  EXPECT_EQ(r.at("line"), 0);
  EXPECT_EQ(r.at("dead"), false);
  EXPECT_EQ(r.at("runStarted"), true);
  EXPECT_NEAR(r.at("power").get<float>(), 0.5f, 0.01f);
  EXPECT_NEAR(r.at("y").get<float>(), 0.46f, 0.02f);
  EXPECT_EQ(r.begin().key(), "dead");
  const auto& c = j.at("camera");
  EXPECT_FLOAT_EQ(c.at("offset")[1].get<float>(), 4.8f);
  EXPECT_FLOAT_EQ(c.at("offset")[2].get<float>(), -5.32f);
  EXPECT_FLOAT_EQ(c.at("followRate").get<float>(), 2.0f);
}

TEST(RunnerSnapshotEmpty, SectionsAreNullWithoutARunner) {
  eng::World w;
  const nlohmann::ordered_json j = game::RunnerSnapshot(w);
  EXPECT_TRUE(j.at("runner").is_null());
  EXPECT_TRUE(j.at("camera").is_null());
}

}  // namespace

// Reduced motion: the opening jump stays upright, and the camera holds over the middle column and at the
// ground's height through column changes and jumps, while the runner moves as ever.
TEST_F(FollowCameraViews, ReducedMotionKeepsTheRunnerUprightAndTheCameraStill) {
  prefs->SetInt("reducedMotion", 1);
  Begin();
  auto* pose = norrik->body->GetComponent<game::RunnerPose>();
  Seconds(0.45f);
  EXPECT_FLOAT_EQ(pose->flipAngle(), 0.0f);
  Seconds(1.5f);
  const glm::vec3 settled = camera->transform().position();
  norrik->MoveLeft();
  Seconds(0.5f);
  ASSERT_EQ(norrik->currentLine, -1);
  EXPECT_NEAR(camera->transform().position().x, 0.0f, 1e-3f);
  norrik->Jump(true);
  Seconds(0.4f);
  ASSERT_TRUE(norrik->jumpWatch.running());
  EXPECT_FLOAT_EQ(pose->flipAngle(), 0.0f);
  EXPECT_NEAR(camera->transform().position().y, settled.y, 0.05f) << "the camera rose with the jump";
}
