#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "game/runner/Swipes.h"
#include "tests/runner/RunnerWorld.h"

namespace {

using game::RunnerConstants;

class RunnerMovement : public RunnerWorld {};

TEST_F(RunnerMovement, RunStartsInTheMiddleColumnWithABackFlipJump) {
  EXPECT_TRUE(norrik->dead);  // inert until the start control
  Begin();
  EXPECT_FALSE(norrik->dead);
  EXPECT_TRUE(norrik->runStarted);
  EXPECT_EQ(norrik->currentLine, 0);
  EXPECT_TRUE(norrik->backFlip);
  EXPECT_TRUE(norrik->jumpWatch.running());
  EXPECT_EQ(norrik->runnerAnimator->TriggerCount("jump"), 1);
  EXPECT_FALSE(norrik->GetComponent<eng::Rigidbody>()->isKinematic);
  EXPECT_FLOAT_EQ(game::GameManager::shared(world()).speed, RunnerConstants::BaseSpeed);
  Seconds(0.5f);
  EXPECT_NEAR(X(), 0.0f, 1e-4f);
  // A second start does nothing.
  norrik->BeginRun();
  EXPECT_EQ(norrik->runnerAnimator->TriggerCount("jump"), 1);
}

// Column changes end exactly on a column centre, for every form's time factor and also when a
// change is retargeted half way.
TEST_F(RunnerMovement, ColumnChangesEndOnColumnCentres) {
  struct Case {
    const char* kind;
    const char* token;
  };
  const Case cases[] = {{"body", nullptr}, {"car", "key"}, {"tank", "bullet"}, {"plane", "hat"}};
  BeginAndSettle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    if (c.token) norrik->Metamorphose(c.token);
    ASSERT_EQ(norrik->currentShape.get(), Form(c.kind));
    const float f = Form(c.kind)->translateFactor;

    norrik->MoveRight();
    EXPECT_EQ(norrik->currentLine, 1);
    Seconds(RunnerConstants::ColumnChangeTime * f + 0.05f);
    EXPECT_NEAR(X(), 1.2f, 1e-4f);
    EXPECT_TRUE(norrik->moveWatch->stopped);

    // Two left moves, the second three frames into the first: ends on the left column.
    norrik->MoveLeft();
    Frames(3);
    EXPECT_GT(X(), 0.0f);
    norrik->MoveLeft();
    EXPECT_EQ(norrik->currentLine, -1);
    Seconds(RunnerConstants::ColumnChangeTime * f + 0.05f);
    EXPECT_NEAR(X(), -1.2f, 1e-4f);

    // Right and back left before arriving: ends where it started.
    norrik->MoveRight();
    Frames(4);
    norrik->MoveLeft();
    Seconds(RunnerConstants::ColumnChangeTime * f + 0.05f);
    EXPECT_NEAR(X(), -1.2f, 1e-4f);
    norrik->MoveRight();
    Seconds(RunnerConstants::ColumnChangeTime * f + 0.05f);
    EXPECT_NEAR(X(), 0.0f, 1e-4f);
    if (c.token) norrik->Metamorphose("body");
  }
}

TEST_F(RunnerMovement, ColumnChangeTakesTheFormsTime) {
  BeginAndSettle();
  norrik->Metamorphose("bullet");  // tank, factor 1.3: 0.208 s
  norrik->MoveRight();
  Seconds(0.16f);
  EXPECT_LT(X(), 1.19f);
  Seconds(0.06f);
  EXPECT_NEAR(X(), 1.2f, 1e-4f);
}

TEST_F(RunnerMovement, TheBodyLeansIntoAMoveAndStraightensAfter) {
  BeginAndSettle();
  norrik->MoveRight();
  Frames(2);
  EXPECT_NE(norrik->body->transform().localRotation, glm::quat(1, 0, 0, 0));
  Seconds(0.3f);
  EXPECT_EQ(norrik->body->transform().localRotation, glm::quat(1, 0, 0, 0));
}

TEST_F(RunnerMovement, MovesAtTheEdgesOnlyRefreshTheCamera) {
  BeginAndSettle();
  norrik->MoveRight();
  Seconds(0.3f);
  ASSERT_EQ(norrik->currentLine, 1);
  camera->ChangeToDeathView(2.0f);
  Frames(2);
  auto* swipes = world().FindObjectOfType<game::Swipes>(true);
  ASSERT_NE(swipes, nullptr);
  swipes->Swipe({500.0f, 900.0f}, {800.0f, 950.0f});  // right
  EXPECT_EQ(norrik->currentLine, 1);
  EXPECT_TRUE(norrik->moveWatch->stopped);
  EXPECT_FLOAT_EQ(camera->followRate, 6.0f);
  EXPECT_EQ(camera->offset, glm::vec3(1.0f, 4.8f, -4.32f));
  EXPECT_FLOAT_EQ(camera->timer.elapsed, 0.0f);
  Seconds(0.3f);
  EXPECT_NEAR(X(), 1.2f, 1e-4f);

  norrik->MoveLeft();
  norrik->MoveLeft();
  Seconds(0.5f);
  EXPECT_EQ(norrik->currentLine, -1);
  norrik->MoveLeft();
  EXPECT_EQ(norrik->currentLine, -1);
  EXPECT_EQ(camera->offset, glm::vec3(-1.0f, 4.8f, -4.32f));
}

TEST_F(RunnerMovement, SwipeDirections) {
  BeginAndSettle();
  auto* swipes = world().FindObjectOfType<game::Swipes>(true);
  ASSERT_NE(swipes, nullptr);
  swipes->Swipe({500, 900}, {200, 950});  // mostly left
  EXPECT_EQ(norrik->currentLine, -1);
  Seconds(0.3f);
  swipes->Swipe({500, 900}, {520, 600});  // down: slide
  EXPECT_TRUE(norrik->slideWatch.running());
  Seconds(1.0f);
  swipes->Swipe({500, 900}, {600, 1000});  // a tie counts as vertical: up, a jump
  EXPECT_TRUE(norrik->jumpWatch.running());
  EXPECT_EQ(norrik->currentLine, -1);
}

TEST_F(RunnerMovement, NothingMovesWhilePaused) {
  BeginAndSettle();
  auto* swipes = world().FindObjectOfType<game::Swipes>(true);
  gm->Stop();
  ASSERT_FLOAT_EQ(world().time.timeScale, 0.0f);
  swipes->Swipe({500, 900}, {900, 900});
  engine->QueueInput({eng::InputEvent::Kind::KeyDown, 0, 0, 0, "Up"});
  const float metricBefore = norrik->runMetric;
  Frames(30);
  EXPECT_EQ(norrik->currentLine, 0);
  EXPECT_FALSE(norrik->jumpWatch.running());
  EXPECT_FLOAT_EQ(norrik->runMetric, metricBefore);
}

TEST_F(RunnerMovement, KeysGiveTheSameCommandsOncePerPress) {
  BeginAndSettle();
  auto key = [&](const char* k) {
    engine->QueueInput({eng::InputEvent::Kind::KeyDown, 0, 0, 0, k});
    engine->QueueInput({eng::InputEvent::Kind::KeyUp, 0, 0, 0, k});
  };
  key("Left");
  key("A");  // the same frame: one command, not two
  Frames(1);
  EXPECT_EQ(norrik->currentLine, -1);
  Seconds(0.3f);
  key("D");
  Frames(1);
  EXPECT_EQ(norrik->currentLine, 0);
  Seconds(0.3f);
  key("S");
  Frames(1);
  EXPECT_TRUE(norrik->slideWatch.running());
  Seconds(1.0f);
  key("Space");
  Frames(1);
  EXPECT_TRUE(norrik->jumpWatch.running());
  EXPECT_EQ(norrik->runnerAnimator->TriggerCount("jump"), 2);  // the opening jump and this one
}

TEST_F(RunnerMovement, JumpAndSlideRules) {
  BeginAndSettle();
  ASSERT_TRUE(norrik->grounded);

  // A jump out of a slide always flips and ends the slide.
  norrik->Slide();
  ASSERT_TRUE(norrik->slideWatch.running());
  EXPECT_EQ(camera->offset.y, 3.5f);
  norrik->Jump(false);
  EXPECT_TRUE(norrik->backFlip);
  EXPECT_TRUE(norrik->slideWatch.stopped);
  EXPECT_FLOAT_EQ(camera->followRate, 5.0f);
  EXPECT_EQ(camera->offset.y, 4.8f);

  // No second jump while the first one lasts.
  const int jumps = norrik->runnerAnimator->TriggerCount("jump");
  norrik->grounded = true;
  norrik->Jump(false);
  EXPECT_TRUE(norrik->backFlip);
  EXPECT_EQ(norrik->runnerAnimator->TriggerCount("jump"), jumps);

  // Nor a jump in the air once the jump watch is over.
  norrik->jumpWatch.Stop();
  norrik->grounded = false;
  norrik->Jump(true);
  EXPECT_EQ(norrik->runnerAnimator->TriggerCount("jump"), jumps);

  // A slide cancels the jump watch and the flip.
  norrik->jumpWatch.Restart();
  norrik->backFlip = true;
  norrik->Slide();
  EXPECT_TRUE(norrik->jumpWatch.stopped);
  EXPECT_FALSE(norrik->backFlip);
  // A slide during a slide does not restart it.
  Seconds(0.5f);
  norrik->Slide();
  EXPECT_GT(norrik->slideWatch.elapsed, 0.4f);
  Seconds(0.4f);
  EXPECT_TRUE(norrik->slideWatch.stopped);
  EXPECT_EQ(camera->offset.y, 4.8f);  // back up after the slide
}

TEST_F(RunnerMovement, SlidesOnlyOnFoot) {
  BeginAndSettle();
  norrik->Metamorphose("key");
  norrik->Slide();
  EXPECT_TRUE(norrik->slideWatch.stopped);
}

TEST_F(RunnerMovement, MetricAndBestAreStoredAndShown) {
  BeginAndSettle();
  const float before = norrik->runMetric;
  Seconds(1.0f);
  // 12 per second of game time (the time scale is just above 1).
  EXPECT_NEAR(norrik->runMetric - before, 12.0f, 0.2f);
  EXPECT_FLOAT_EQ(prefs->GetFloat("metric"), norrik->runMetric);
  EXPECT_NEAR(std::stof(metric->text), norrik->runMetric, 1.0f);
}

TEST_F(RunnerMovement, BestMetricIsShownBeforeTheRun) {
  prefs->SetFloat("metric", 42.5f);  // halves go to even
  Frames(1);
  EXPECT_EQ(metric->text, "42");
}

TEST_F(RunnerMovement, TimeScaleClimbsToItsCapIn400RealSecondsAndStays) {
  Begin();
  Seconds(390.0f);
  EXPECT_NEAR(world().time.timeScale, 1.39f, 0.002f);
  EXPECT_LT(world().time.timeScale, RunnerConstants::MaxTimeScale);
  Seconds(15.0f);
  EXPECT_FLOAT_EQ(world().time.timeScale, RunnerConstants::MaxTimeScale);
  Seconds(30.0f);
  EXPECT_FLOAT_EQ(world().time.timeScale, RunnerConstants::MaxTimeScale);
  EXPECT_FALSE(norrik->dead);
}

TEST_F(RunnerMovement, FarClipOpensAfterTheStart) {
  EXPECT_FLOAT_EQ(norrik->viewCamera->farClipPlane, 7.0f);
  Begin();
  Seconds(0.5f);
  EXPECT_GT(norrik->viewCamera->farClipPlane, 7.0f);
  EXPECT_LT(norrik->viewCamera->farClipPlane, 200.0f);
  Seconds(0.7f);
  EXPECT_FLOAT_EQ(norrik->viewCamera->farClipPlane, 200.0f);
}

// The scene's mass and the jump force: the opening jump clears the low obstacles and is over
// within about a second.
TEST_F(RunnerMovement, JumpArc) {
  Begin();
  float apex = 0.0f, landedAt = -1.0f;
  for (int i = 1; i <= 120; ++i) {
    Frames(1);
    apex = std::max(apex, Y());
    if (landedAt < 0.0f && i > 10 && norrik->grounded) landedAt = float(i) / 60.0f;
  }
  EXPECT_GT(apex - 0.45f, 1.2f);
  EXPECT_LT(apex - 0.45f, 1.6f);
  EXPECT_GT(landedAt, 0.95f);
  EXPECT_LT(landedAt, 1.2f);
  EXPECT_NEAR(Y(), 0.45f, 0.02f);
  EXPECT_FALSE(norrik->jumpWatch.running());
}

TEST_F(RunnerMovement, FallingOffTheTrackOnFootKills) {
  BeginAndSettle();
  world().Find("Ground")->SetActive(false);
  Seconds(0.6f);
  EXPECT_TRUE(norrik->dead);
  EXPECT_FALSE(RunnerBox()->enabled());
  Seconds(3.0f);
  EXPECT_GE(Y(), -4.0f);  // held at -4
}

TEST_F(RunnerMovement, VehiclesNeverSinkBelowTheFloor) {
  BeginAndSettle();
  norrik->Metamorphose("bullet");
  norrik->transform().localPosition.y = 0.2f;
  Frames(1);
  EXPECT_FLOAT_EQ(Y(), 0.46f);
  EXPECT_FALSE(norrik->dead);
}

TEST_F(RunnerMovement, SpotLightClosesAfterTheStart) {
  eng::GameObject* spot = norrik->transform().GetChild(2)->gameObject();
  EXPECT_EQ(spot->name, "SpotLight");
  EXPECT_TRUE(spot->activeSelf());
  Begin();
  Seconds(0.25f);
  EXPECT_TRUE(spot->activeSelf());
  Seconds(0.1f);
  EXPECT_FALSE(spot->activeSelf());
}

}  // namespace
