/*
 * Plays the built scene the way a player would, with taps, keys and drags, then checks how the
 * runner, its vehicles, the camera and the time scale respond. Key and Drag only put events into
 * the engine's queue, so a test steps at least one frame before it reads the effect. The first
 * test checks the object tree itself by child index, so reordering the scene's children breaks it
 * even if the names stay the same.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/effects/GrowShrink.h"
#include "game/runner/Body.h"
#include "game/runner/Car.h"
#include "game/runner/FollowCamera.h"
#include "game/runner/Norrik.h"
#include "game/runner/Plane.h"
#include "game/runner/Swipes.h"
#include "game/runner/Tank.h"
#include "game/ui/UIManager.h"
#include "tests/support/GameFixture.h"

namespace {

class RunnerScene : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    Frames(1);  // the scene's components start
  }
  game::Norrik* Runner() { return world().FindObjectOfType<game::Norrik>(true); }
  // Press and release are queued together, so a single frame afterwards is enough for the key to
  // act.
  void Key(const char* k) {
    engine->QueueInput({eng::InputEvent::Kind::KeyDown, 0, 0, 0, k});
    engine->QueueInput({eng::InputEvent::Kind::KeyUp, 0, 0, 0, k});
  }
  // A drag in window pixels (y down), as a finger makes it.
  void Pointer(eng::InputEvent::Kind kind, glm::vec2 at) {
    eng::InputEvent e;
    e.kind = kind;
    // The four events of a drag share this id, which ties them together as one finger's gesture.
    e.pointerId = 1;
    e.x = at.x;
    e.y = at.y;
    engine->QueueInput(e);
  }
  // The pointer passes through the midpoint before the end: from (540, 1000) to (200, 1040) it
  // moves by way of (370, 1020).
  void Drag(glm::vec2 from, glm::vec2 to) {
    Pointer(eng::InputEvent::Kind::PointerDown, from);
    Pointer(eng::InputEvent::Kind::PointerMove, (from + to) * 0.5f);
    Pointer(eng::InputEvent::Kind::PointerMove, to);
    Pointer(eng::InputEvent::Kind::PointerUp, to);
  }
};

TEST_F(RunnerScene, TheRunnerIsBuiltAsTheRulesReadIt) {
  game::Norrik* n = Runner();
  ASSERT_NE(n, nullptr);
  eng::Transform& t = n->transform();
  EXPECT_EQ(n->body->transform().parent(), &t);
  EXPECT_EQ(t.GetChild(2)->gameObject()->name, "SpotLight");
  EXPECT_LE(t.localPosition.x, 0.0f);
  EXPECT_NE(t.gameObject()->GetComponent<eng::BoxCollider>(), nullptr);
  EXPECT_NE(n->runnerAnimator.get(), nullptr);
  EXPECT_NE(n->runnerAnimator.get(), n->body->animator.get());
  // The car: its death effect is its second child, its wheels under the model's first child.
  eng::Transform& car = n->car->transform();
  EXPECT_FALSE(car.GetChild(1)->gameObject()->activeSelf());
  // Stops the test if the seventh child is missing, because the checks below dereference it.
  ASSERT_NE(car.GetChild(0)->GetChild(0)->GetChild(6), nullptr);
  EXPECT_EQ(car.GetChild(0)->GetChild(0)->GetChild(3)->gameObject()->name, "WheelFrontLeft");
  // Passing false hides child 6 but must leave child 2 showing, so the call may not switch off the
  // model as a whole.
  n->car->SetWheels(false);
  EXPECT_FALSE(car.GetChild(0)->GetChild(0)->GetChild(6)->gameObject()->activeSelf());
  EXPECT_TRUE(car.GetChild(0)->GetChild(0)->GetChild(2)->gameObject()->activeSelf());
  // The casts give the list a single element type, since the three pointers have different
  // classes.
  for (game::Shape* s : {static_cast<game::Shape*>(n->car.get()), static_cast<game::Shape*>(n->plane.get()),
                         static_cast<game::Shape*>(n->tank.get())}) {
    EXPECT_FALSE(s->gameObject()->activeSelf());
    EXPECT_NE(s->GetComponent<game::GrowShrink>(), nullptr);
    ASSERT_NE(s->GetComponent<eng::AudioSource>(), nullptr);
    EXPECT_TRUE(s->GetComponent<eng::AudioSource>()->loop);
  }
  EXPECT_FALSE(n->superPowerIndicator->activeSelf());
  EXPECT_FLOAT_EQ(n->viewCamera->farClipPlane, 7.0f);
}

TEST_F(RunnerScene, PlayStartsTheRun) {
  game::Norrik* n = Runner();
  eng::GameObject* globe = n->globe.get();
  ASSERT_NE(globe, nullptr);
  EXPECT_FALSE(n->land->activeSelf());
  Tap("PlayButton");
  EXPECT_TRUE(n->runStarted);
  EXPECT_TRUE(n->land->activeSelf());
  EXPECT_FALSE(globe->GetComponent<eng::BoxCollider>()->enabled());
  EXPECT_GT(n->land->transform.childCount(), 0);  // the initial track is laid
  // The globe shrinks over time: under 3 after 0.3 s, and exactly 0 after 1.3 s.
  Seconds(0.3f);
  EXPECT_NEAR(n->transform().localPosition.x, 0.0f, 1e-4f);
  EXPECT_LT(globe->transform.localScale.x, 3.0f);
  Seconds(1.0f);
  EXPECT_FLOAT_EQ(n->viewCamera->farClipPlane, 200.0f);
  EXPECT_EQ(globe->transform.localScale.x, 0.0f);
  EXPECT_GT(n->runMetric, 10.0f);
}

// Swipes arrive through the engine's event system in window pixels, y down: a drag up the screen
// is a jump, a drag to the left a move left.
TEST_F(RunnerScene, SwipesThroughTheEventSystem) {
  game::Norrik* n = Runner();
  Tap("PlayButton");
  Seconds(1.5f);
  ASSERT_FALSE(n->dead);
  ASSERT_TRUE(n->grounded);
  // The drag goes 340 pixels left and only 40 down, so the larger part decides and it counts as a
  // move left.
  Drag({540, 1000}, {200, 1040});
  Frames(1);
  EXPECT_EQ(n->currentLine, -1);
  Seconds(0.3f);
  Drag({540, 1200}, {560, 800});
  Frames(1);
  EXPECT_TRUE(n->jumpWatch.running());
  Seconds(1.2f);
  // y grows downwards, so going from 800 to 1200 is a swipe down, which starts a slide.
  Drag({540, 800}, {540, 1200});
  Frames(1);
  EXPECT_TRUE(n->slideWatch.running());
}

TEST_F(RunnerScene, EscapePausesAndResumes) {
  game::Norrik* n = Runner();
  Key("Escape");  // at the menu there is nothing to pause
  Frames(1);
  EXPECT_FLOAT_EQ(world().time.timeScale, 1.0f);
  Tap("PlayButton");
  Seconds(1.0f);
  Key("Escape");
  Frames(1);
  EXPECT_FLOAT_EQ(world().time.timeScale, 0.0f);
  EXPECT_FLOAT_EQ(game::GameManager::shared(world()).speed, 0.0f);
  const float metric = n->runMetric;
  Key("Left");  // ignored while paused
  Frames(10);
  EXPECT_EQ(n->currentLine, 0);
  Key("Escape");
  Frames(1);
  EXPECT_FLOAT_EQ(world().time.timeScale, 0.0f);  // behind the countdown
  // The countdown has to advance while the time scale is still 0, and 3.1 s is just past its end.
  Seconds(3.1f);
  EXPECT_GT(world().time.timeScale, 1.0f);
  EXPECT_GT(n->runMetric, metric);
}

TEST_F(RunnerScene, DeathOpensThePanelAndAHeartContinues) {
  game::Norrik* n = Runner();
  Tap("PlayButton");
  Seconds(1.5f);
  n->Die();
  Seconds(3.1f);
  EXPECT_NE(world().Find("HeartButton"), nullptr);
  Tap("HeartButton");
  EXPECT_FALSE(n->dead);
  EXPECT_EQ(prefs->GetInt("heart"), 0);
  // The exact comparison holds only while the runner has not begun to fall, so no further frames
  // are stepped before it.
  EXPECT_EQ(n->transform().localPosition.y, 10.0f);
}

}  // namespace
