#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/KeyValueStore.h"
#include "tests/support/Steps.h"

using namespace eng;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kGroundTop = 0.45f;

// Writes "C:<other>" / "T:<other>" for every contact hook; an optional handler runs after.
class ContactLog : public Component {
 public:
  std::vector<std::string> log;
  std::vector<glm::vec3> normals;
  std::function<void(const Collision&)> onContact;
  void OnCollisionEnter(const Collision& c) override { Note("C:", c); }
  void OnTriggerEnter(const Collision& c) override { Note("T:", c); }

 private:
  void Note(const char* kind, const Collision& c) {
    log.push_back(kind + c.gameObject->name);
    normals.push_back(c.normal);
    if (onContact) onContact(c);
  }
};

using Log = std::vector<std::string>;

class PhysicsTest : public ::testing::Test {
 protected:
  // A box collider centred at `pos` (world space) with the given full size.
  GameObject* Box(const std::string& name, glm::vec3 pos, glm::vec3 size, Transform* parent = nullptr,
                  bool trigger = false) {
    GameObject* o = world.CreateObject(name, parent);
    o->transform.localPosition = pos;
    auto* c = o->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    o->AddComponent<ContactLog>();
    return o;
  }
  // A slab of ground whose top is at kGroundTop, `length` long, centred on z.
  GameObject* Ground(const std::string& name, float z, float length = 20.0f, Transform* parent = nullptr) {
    return Box(name, {0.0f, kGroundTop - 0.25f, z}, {4.0f, 0.5f, length}, parent);
  }
  // The runner's shape: origin at the feet, a 0.6 x 1.7 x 0.6 box standing on it.
  GameObject* Runner(glm::vec3 feet, int constraints = kConstraintsNone, float mass = 1.0f) {
    GameObject* o = world.CreateObject("runner");
    o->transform.localPosition = feet;
    body = o->AddComponent<Rigidbody>();
    body->mass = mass;
    body->constraints = constraints;
    auto* c = o->AddComponent<BoxCollider>();
    c->center = {0.0f, 0.85f, 0.0f};
    c->size = {0.6f, 1.7f, 0.6f};
    runnerLog = o->AddComponent<ContactLog>();
    return o;
  }
  static Log& LogOf(GameObject* o) { return o->GetComponent<ContactLog>()->log; }
  void Frames(int n) { StepFrames(engine, n); }

  std::unique_ptr<KeyValueStore> store = MakeMemoryStore();
  Engine engine{1, store.get()};
  World& world = engine.world();
  Rigidbody* body = nullptr;
  ContactLog* runnerLog = nullptr;
};

TEST_F(PhysicsTest, BodyComesToRestOnGroundWithOneContactEach) {
  struct Case {
    float startY;
    bool kinematic;  // placed exactly on the surface: touching counts as a contact
  };
  for (const Case& c : {Case{kGroundTop, false}, Case{2.0f, false}, Case{kGroundTop, true}}) {
    SCOPED_TRACE(testing::Message() << c.startY << (c.kinematic ? " kinematic" : ""));
    world.Clear();
    GameObject* ground = Ground("ground", 0.0f);
    GameObject* runner = Runner({0.0f, c.startY, 0.0f});
    body->isKinematic = c.kinematic;
    Frames(120);
    EXPECT_NEAR(runner->transform.position().y, kGroundTop, 0.005f);
    EXPECT_NEAR(body->velocity.y, 0.0f, 0.25f);  // at most one step of gravity
    EXPECT_EQ(runnerLog->log, Log{"C:ground"});
    EXPECT_EQ(runnerLog->normals.at(0), glm::vec3(0, 1, 0));
    EXPECT_EQ(LogOf(ground), Log{"C:runner"});
    EXPECT_EQ(ground->GetComponent<ContactLog>()->normals.at(0), glm::vec3(0, -1, 0));
  }
}

TEST_F(PhysicsTest, BodyOverNoGroundFalls) {
  Ground("ground", 15.0f);  // starts 5 in front of the runner
  GameObject* runner = Runner({0.0f, kGroundTop, 0.0f}, 122);
  Frames(30);
  EXPECT_LT(runner->transform.position().y, -0.7f);  // about g/2 * 0.5^2 below the top
  EXPECT_TRUE(runnerLog->log.empty());
}

// A body moves in world space whatever its parent does between steps: turned, grown or moved, the parent
// changes the way back into its space, never the fall, which stays that of a twin with no parent.
TEST_F(PhysicsTest, BodyUnderAParentThatChangesFallsStraightDown) {
  struct Case {
    const char* name;
    std::function<void(Transform&)> change;
  };
  const Case cases[] = {
      {"turned",
       [](Transform& p) {
         p.SetLocalEulerAngles({0.0f, 0.0f, 90.0f});
       }},
      {"grown", [](Transform& p) { p.localScale = glm::vec3(2.0f); }},
      {"moved up", [](Transform& p) { p.localPosition.y += 1.0f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.Clear();
    GameObject* holder = world.CreateObject("holder");
    holder->transform.localPosition = {1.0f, 20.0f, 3.0f};
    GameObject* twin = Runner({10.0f, 20.0f, 3.0f});
    GameObject* runner = Runner({0.0f, 0.0f, 0.0f});
    runner->transform.SetParent(&holder->transform, false);
    Frames(6);
    c.change(holder->transform);
    const glm::vec3 before = runner->transform.position(), twinBefore = twin->transform.position();
    Frames(6);
    const glm::vec3 fell = runner->transform.position() - before;
    const glm::vec3 twinFell = twin->transform.position() - twinBefore;
    EXPECT_LT(twinFell.y, -0.1f);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(fell[k], twinFell[k], 1e-4f) << "axis " << k;
  }
}

TEST_F(PhysicsTest, RunnerDroppedIntoGapIsNotLiftedByNextPiecesFrontEdge) {
  // Track towards -z at 25/s: the runner leaves piece a, falls for ~0.24 s over a 6 m gap, and
  // piece b's front face then reaches it well below b's top.
  GameObject* land = world.CreateObject("land");
  Ground("a", 0.0f, 2.0f, &land->transform);
  Ground("b", 17.0f, 20.0f, &land->transform);
  GameObject* runner = Runner({0.0f, kGroundTop, 0.0f}, 122);
  for (int i = 0; i < 60; ++i) {
    land->transform.localPosition.z -= 25.0f * kFrame;
    engine.Step(kFrame);
  }
  EXPECT_LT(runner->transform.position().y, -1.0f);
  EXPECT_EQ(runner->transform.position().z, 0.0f);
  EXPECT_EQ(runnerLog->log, (Log{"C:a", "C:b"}));  // b is hit side-on, then fallen through
}

// A flat floor of flush pieces: the body must glide over every seam, neither lifted nor stopped.
TEST_F(PhysicsTest, BodyGlidesOverSeamsOfFlushGround) {
  struct Case {
    const char* name;
    int constraints;
    float trackSpeed;  // the floor moves towards -z
    float bodySpeed;   // the body moves towards +z
  };
  for (const Case& c :
       {Case{"track under frozen runner", 122, 25.0f, 0.0f},
        Case{"free body over still floor", 0, 0.0f, 25.0f}, Case{"fast track", 122, 30.0f * 1.4f, 0.0f}}) {
    SCOPED_TRACE(c.name);
    world.Clear();
    GameObject* land = world.CreateObject("land");
    for (int p = 0; p < 8; ++p) Ground("piece" + std::to_string(p), 20.0f * p, 20.0f, &land->transform);
    GameObject* runner = Runner({0.0f, kGroundTop, 5.0f}, c.constraints);
    body->velocity.z = c.bodySpeed;
    float lowest = 10.0f, highest = -10.0f;
    for (int i = 0; i < 180; ++i) {
      land->transform.localPosition.z -= c.trackSpeed * kFrame;
      engine.Step(kFrame);
      lowest = std::min(lowest, runner->transform.position().y);
      highest = std::max(highest, runner->transform.position().y);
    }
    EXPECT_GT(lowest, kGroundTop - 0.005f);
    EXPECT_LT(highest, kGroundTop + 0.005f);
    EXPECT_NEAR(body->velocity.z, c.bodySpeed, 1e-4f);
    EXPECT_NEAR(runner->transform.position().z, 5.0f + 3.0f * c.bodySpeed, 0.5f);
    // One contact per piece reached.
    Log expected;
    const float travel = 3.0f * (c.trackSpeed + c.bodySpeed);
    for (int p = 0; p < 8; ++p)
      if (20.0f * p - 10.0f < 5.0f + travel + 0.3f) expected.push_back("C:piece" + std::to_string(p));
    EXPECT_EQ(runnerLog->log, expected);
  }
}

TEST_F(PhysicsTest, FreeBodyIsStoppedSidewaysByAWall) {
  Ground("ground", 0.0f);
  GameObject* wall = Box("wall", {1.5f, 1.5f, 0.0f}, {0.4f, 2.0f, 4.0f});
  GameObject* runner = Runner({0.0f, kGroundTop, 0.0f});
  body->velocity.x = 5.0f;
  Frames(60);
  EXPECT_NEAR(runner->transform.position().x, 1.3f - 0.3f, 1e-4f);
  EXPECT_NEAR(runner->transform.position().y, kGroundTop, 0.005f);
  EXPECT_EQ(body->velocity.x, 0.0f);
  EXPECT_EQ(runnerLog->log, (Log{"C:ground", "C:wall"}));
  EXPECT_EQ(runnerLog->normals.at(1), glm::vec3(-1, 0, 0));
  EXPECT_EQ(LogOf(wall), Log{"C:runner"});
}

TEST_F(PhysicsTest, FrozenRunnerIsNotPushedOntoAnObstacleItRunsInto) {
  GameObject* land = world.CreateObject("land");
  Ground("ground", 0.0f, 60.0f, &land->transform);
  Box("rock", {0.0f, 1.2f, 6.0f}, {1.2f, 1.5f, 1.0f}, &land->transform);
  GameObject* runner = Runner({0.0f, kGroundTop, 0.0f}, 122);
  for (int i = 0; i < 30; ++i) {
    land->transform.localPosition.z -= 25.0f * kFrame;
    engine.Step(kFrame);
  }
  EXPECT_NEAR(runner->transform.position().y, kGroundTop, 0.005f);
  EXPECT_EQ(runner->transform.position().z, 0.0f);
  ASSERT_EQ(runnerLog->log, (Log{"C:ground", "C:rock"}));
  EXPECT_EQ(runnerLog->normals.at(1), glm::vec3(0, 0, -1));  // hit from the front
}

TEST_F(PhysicsTest, ThinObstacleSlidingPastBetweenStepsStillRaisesContact) {
  // At 60 m/s the board moves 1 m a frame and never sits inside the runner when a step runs.
  GameObject* land = world.CreateObject("land");
  Ground("ground", 0.0f, 400.0f, &land->transform);
  Box("fence", {0.0f, 1.0f, 3.5f}, {3.0f, 1.0f, 0.05f}, &land->transform);
  Runner({0.0f, kGroundTop, 0.0f}, 122);
  for (int i = 0; i < 20; ++i) {
    land->transform.localPosition.z -= 60.0f * kFrame;
    engine.Step(kFrame);
  }
  EXPECT_EQ(runnerLog->log, (Log{"C:ground", "C:fence"}));
}

TEST_F(PhysicsTest, ContactsRaiseOnceAndAgainAfterSeparating) {
  Ground("ground", 0.0f);
  GameObject* runner = Runner({0.0f, kGroundTop, 0.0f});
  Frames(30);
  runner->transform.localPosition.y = 1.5f;  // the game lifts it; it falls back
  Frames(60);
  EXPECT_EQ(runnerLog->log, (Log{"C:ground", "C:ground"}));

  // A kinematic body is not pushed but raises contacts as the game moves it in and out.
  body->isKinematic = true;
  runner->transform.localPosition.y = 0.2f;
  Frames(10);
  EXPECT_EQ(runner->transform.localPosition.y, 0.2f);
  runner->transform.localPosition.y = 3.0f;
  Frames(10);
  runner->transform.localPosition.y = 0.3f;
  Frames(10);
  EXPECT_EQ(runnerLog->log, (Log{"C:ground", "C:ground", "C:ground"}));
}

TEST_F(PhysicsTest, TriggersRaiseOnBothSidesAndPushNothing) {
  // The body's solid box passes through trigger coins; events follow registration order.
  GameObject* coinB = Box("coinB", {0.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.1f}, nullptr, true);
  GameObject* coinA = Box("coinA", {0.1f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.1f}, nullptr, true);
  Ground("ground", 0.0f);
  GameObject* runner = Runner({0.0f, 2.0f, 0.0f});
  Frames(60);
  EXPECT_EQ(runnerLog->log, (Log{"T:coinB", "T:coinA", "C:ground"}));
  EXPECT_EQ(LogOf(coinA), Log{"T:runner"});
  EXPECT_EQ(LogOf(coinB), Log{"T:runner"});
  EXPECT_NEAR(runner->transform.position().y, kGroundTop, 0.005f);

  // A trigger on the body overlapping a solid box: trigger on both sides, no push, no collision.
  runner->GetComponent<BoxCollider>()->isTrigger = true;
  GameObject* crate = Box("crate", {0.0f, 3.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
  runner->transform.localPosition.y = 3.0f;
  body->isKinematic = true;
  Frames(5);
  EXPECT_EQ(runner->transform.localPosition.y, 3.0f);
  EXPECT_EQ(runnerLog->log.back(), "T:crate");
  EXPECT_EQ(LogOf(crate), Log{"T:runner"});
}

TEST_F(PhysicsTest, CollidersLeavingAndComingBackKeepRegistrationOrder) {
  // Trigger coins around a kinematic runner: each step's contacts come in the colliders' registration order.
  std::vector<GameObject*> coins;
  for (int i = 0; i < 8; ++i)
    coins.push_back(Box("c" + std::to_string(i), {0.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, nullptr, true));
  Runner({0.0f, 0.5f, 0.0f});
  body->isKinematic = true;
  Frames(2);
  EXPECT_EQ(runnerLog->log, (Log{"T:c0", "T:c1", "T:c2", "T:c3", "T:c4", "T:c5", "T:c6", "T:c7"}));
  EXPECT_EQ(engine.physics().colliderCount(), 9u);

  // Some leave (switched off, destroyed), one leaves and comes back in the same frame: it rejoins last.
  runnerLog->log.clear();
  coins[1]->SetActive(false);
  coins[2]->GetComponent<BoxCollider>()->SetEnabled(false);
  world.Destroy(coins[5]);
  coins[3]->SetActive(false);
  coins[3]->SetActive(true);
  Frames(2);
  EXPECT_EQ(runnerLog->log, (Log{"T:c3"}));
  EXPECT_EQ(engine.physics().colliderCount(), 6u);
  // The rest come back after the others.
  runnerLog->log.clear();
  coins[6]->SetActive(false);
  Frames(1);
  coins[2]->GetComponent<BoxCollider>()->SetEnabled(true);
  coins[6]->SetActive(true);
  coins[1]->SetActive(true);
  Frames(2);
  EXPECT_EQ(runnerLog->log, (Log{"T:c2", "T:c6", "T:c1"}));
  EXPECT_EQ(engine.physics().colliderCount(), 8u);
}

// Both versions change when a solid collider joins or leaves; triggers switching on and off change only
// the whole set's. A box that joined solid and became a trigger still changes the solid set as it leaves.
TEST_F(PhysicsTest, SolidColliderVersionIgnoresTriggersComingAndGoing) {
  PhysicsWorld& p = engine.physics();
  GameObject* coin = Box("coin", {0.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, nullptr, true);
  GameObject* wall = Box("wall", {2.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.5f});
  Frames(2);  // a physics step: the coin, a trigger only once added, stops counting as solid
  struct Case {
    const char* what;
    std::function<void()> act;
    bool solidChanges;
  };
  const Case cases[] = {
      {"trigger off", [&] { coin->SetActive(false); }, false},
      {"trigger on", [&] { coin->SetActive(true); }, false},
      {"trigger destroyed", [&] { world.Destroy(coin); }, false},
      {"solid off", [&] { wall->SetActive(false); }, true},
      {"solid on", [&] { wall->SetActive(true); }, true},
      {"made a trigger, then off",
       [&] {
         wall->GetComponent<BoxCollider>()->isTrigger = true;
         wall->SetActive(false);
       },
       true},
  };
  for (const Case& c : cases) {
    const uint64_t all = p.colliderSetVersion(), solid = p.solidColliderSetVersion();
    c.act();
    Frames(1);
    EXPECT_NE(p.colliderSetVersion(), all) << c.what;
    EXPECT_EQ(p.solidColliderSetVersion() != solid, c.solidChanges) << c.what;
  }
}

TEST_F(PhysicsTest, ColliderOnChildMovesWithBodyAndReportsToBodyObject) {
  Ground("ground", 0.0f);
  GameObject* runner = world.CreateObject("runner");
  runner->transform.localPosition = {0.0f, 3.0f, 0.0f};
  runner->AddComponent<Rigidbody>();
  auto* rootLog = runner->AddComponent<ContactLog>();
  GameObject* form = world.CreateObject("form", &runner->transform);
  form->transform.localPosition = {0.0f, 0.5f, 0.0f};
  form->AddComponent<BoxCollider>()->size = {0.6f, 1.0f, 0.6f};
  auto* formLog = form->AddComponent<ContactLog>();
  Frames(90);
  EXPECT_NEAR(runner->transform.position().y, kGroundTop, 0.005f);
  EXPECT_EQ(rootLog->log, Log{"C:ground"});
  EXPECT_EQ(formLog->log, Log{"C:ground"});
}

TEST_F(PhysicsTest, ConstraintsFreezeAxes) {
  struct Case {
    int constraints;
    glm::vec3 expectedMove;  // after 0.5 s from rest with v = (2, 0, 3) and an upward force
  };
  for (const Case& c : {Case{122, {0.0f, 1.0f, 0.0f}}, Case{126, {0.0f, 0.0f, 0.0f}}}) {
    SCOPED_TRACE(c.constraints);
    world.Clear();
    GameObject* runner = Runner({0.0f, 5.0f, 0.0f}, c.constraints);
    body->velocity = {2.0f, 0.0f, 3.0f};
    body->AddForce({0.0f, 7500.0f, 0.0f});
    Frames(30);
    const glm::vec3 moved = runner->transform.position() - glm::vec3(0.0f, 5.0f, 0.0f);
    EXPECT_EQ(moved.x, 0.0f);
    EXPECT_EQ(moved.z, 0.0f);
    EXPECT_EQ(body->velocity.x, 0.0f);
    EXPECT_EQ(body->velocity.z, 0.0f);
    if (c.expectedMove.y == 0.0f) {
      EXPECT_EQ(moved.y, 0.0f);
      EXPECT_EQ(body->velocity.y, 0.0f);
    } else {
      EXPECT_GT(moved.y, 50.0f);  // 150 m/s up, minus gravity
    }
    // The game can still place it; physics then leaves frozen axes where they are.
    runner->transform.localPosition = {1.2f, 4.45f, 0.0f};
    Frames(3);
    EXPECT_EQ(runner->transform.position().x, 1.2f);
    if (c.constraints == 126) {
      EXPECT_EQ(runner->transform.position().y, 4.45f);
    }
  }
}

TEST_F(PhysicsTest, PlainForceActsForOneFixedStep) {
  for (float mass : {1.0f, 30.0f, 75.0f}) {
    SCOPED_TRACE(mass);
    world.Clear();
    Runner({0.0f, 10.0f, 0.0f}, kConstraintsNone, mass);
    body->useGravity = false;
    body->AddForce({0.0f, 7500.0f, 0.0f});
    engine.Step(Time::fixedDeltaTime);  // exactly one fixed step
    EXPECT_NEAR(body->velocity.y, 150.0f / mass, 1e-3f);
    engine.Step(Time::fixedDeltaTime);
    EXPECT_NEAR(body->velocity.y, 150.0f / mass, 1e-3f);  // not applied again
    EXPECT_EQ(body->pendingVelocityChange, glm::vec3(0.0f));
  }
}

TEST_F(PhysicsTest, HandlerDisablingTheOtherColliderEndsItsPartAtOnce) {
  Ground("ground", 0.0f);
  GameObject* rock = Box("rock", {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
  auto* second = rock->AddComponent<BoxCollider>();  // overlaps too: must not raise once disabled
  second->center = {0.0f, 0.2f, 0.0f};
  Runner({0.0f, kGroundTop, 0.0f}, 122);
  runnerLog->onContact = [&](const Collision& c) {
    if (c.gameObject != rock) return;
    std::vector<BoxCollider*> all;
    rock->GetComponents(all);
    for (BoxCollider* b : all) b->SetEnabled(false);
  };
  Frames(10);
  EXPECT_EQ(runnerLog->log, (Log{"C:ground", "C:rock"}));
  EXPECT_TRUE(LogOf(rock).empty());
  EXPECT_EQ(engine.physics().contactCount(), 1u);  // only the ground pair is remembered

  // Enabled again while still overlapping: enter again.
  runnerLog->onContact = nullptr;
  second->SetEnabled(true);
  Frames(2);
  EXPECT_EQ(runnerLog->log, (Log{"C:ground", "C:rock", "C:rock"}));
  EXPECT_EQ(LogOf(rock), Log{"C:runner"});

  // Switched off and on between two steps (as pooling does): a new contact.
  GameObject* ground = world.Find("ground");
  ground->SetActive(false);
  ground->SetActive(true);
  Frames(2);
  EXPECT_EQ(runnerLog->log, (Log{"C:ground", "C:rock", "C:rock", "C:ground"}));
}

TEST_F(PhysicsTest, HandlerDeactivatingOrDestroyingObjectsMidStepIsSafe) {
  Ground("ground", 0.0f);
  GameObject* token = Box("token", {0.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, nullptr, true);
  GameObject* runner = Runner({0.0f, kGroundTop, 0.0f});
  runnerLog->onContact = [&](const Collision& c) {
    if (c.gameObject == token) world.Destroy(token);
    if (c.gameObject->name == "ground") {
      runner->SetActive(false);  // the rest of this step's events are dropped
      body->velocity = {0.0f, 9.0f, 0.0f};
    }
  };
  engine.Step(3 * Time::fixedDeltaTime);  // several steps in one frame
  EXPECT_EQ(runnerLog->log, (Log{"C:ground"}));
  EXPECT_TRUE(LogOf(token).empty());
  runner->SetActive(true);
  runnerLog->onContact = [&](const Collision& c) {
    if (c.gameObject == token) world.Destroy(token);
  };
  engine.Step(3 * Time::fixedDeltaTime);  // the token is only queued for destruction
  EXPECT_EQ(runnerLog->log, (Log{"C:ground", "T:token"}));
  EXPECT_EQ(engine.physics().bodyCount(), 1u);

  // An obstacle destroyed this frame no longer touches anything, though its teardown waits for
  // the end of the frame.
  GameObject* rock = Box("rock", runner->transform.position() + glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(1.0f));
  world.Destroy(rock);
  engine.physics().Step(Time::fixedDeltaTime);
  EXPECT_EQ(runnerLog->log.back(), "T:token");
}

TEST_F(PhysicsTest, NoStepsAtTimeScaleZero) {
  Ground("ground", 0.0f);
  GameObject* runner = Runner({0.0f, 3.0f, 0.0f});
  body->AddForce({0.0f, 100.0f, 0.0f});
  world.time.timeScale = 0.0f;
  Frames(60);
  EXPECT_EQ(runner->transform.position().y, 3.0f);
  EXPECT_EQ(body->velocity, glm::vec3(0.0f));
  world.time.timeScale = 1.0f;
  engine.Step(Time::fixedDeltaTime);
  EXPECT_NEAR(body->velocity.y, 100.0f * 0.02f - 9.81f * 0.02f, 1e-4f);  // the force was kept for this step
}

TEST_F(PhysicsTest, SameInputsGiveSameResults) {
  auto run = [](std::vector<std::string>& log) {
    auto store = MakeMemoryStore();
    Engine e(7, store.get());
    World& w = e.world();
    GameObject* land = w.CreateObject("land");
    for (int p = 0; p < 4; ++p) {
      GameObject* g = w.CreateObject("g" + std::to_string(p), &land->transform);
      g->transform.localPosition = {0.0f, 0.2f, 20.0f * p};
      g->AddComponent<BoxCollider>()->size = {4.0f, 0.5f, 20.0f};
      GameObject* coin = w.CreateObject("c" + std::to_string(p), &land->transform);
      coin->transform.localPosition = {0.0f, 1.0f, 20.0f * p + 5.0f};
      auto* cc = coin->AddComponent<BoxCollider>();
      cc->isTrigger = true;
      cc->size = glm::vec3(0.5f);
    }
    GameObject* r = w.CreateObject("r");
    r->transform.localPosition = {0.0f, 1.0f, 0.0f};
    auto* rb = r->AddComponent<Rigidbody>();
    rb->constraints = 122;
    r->AddComponent<BoxCollider>()->center = {0.0f, 0.5f, 0.0f};
    auto* l = r->AddComponent<ContactLog>();
    for (int i = 0; i < 150; ++i) {
      land->transform.localPosition.z -= 25.0f * kFrame;
      if (i % 60 == 30) rb->AddForce({0.0f, 150.0f, 0.0f});  // hops of ~0.6 s
      e.Step(kFrame);
    }
    log = l->log;
    return r->transform.position();
  };
  std::vector<std::string> a, b;
  const glm::vec3 pa = run(a), pb = run(b);
  EXPECT_EQ(pa, pb);
  EXPECT_EQ(a, b);
  EXPECT_GE(a.size(), 6u) << pa.x << " " << pa.y << " " << pa.z;
}

}  // namespace
