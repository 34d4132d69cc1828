/*
 * Puts the runner into contact with obstacles, pickups and tokens, and checks the form, counters,
 * camera, panels and track that result. Most tests build an object and hand it straight to
 * HandleCollisionWith, so the outcome doesn't depend on where physics would report a hit; a few
 * step frames or call the collision and trigger callbacks to cover that route too. The runner
 * ignores contacts until its run has begun, so tests that need it alive call BeginAndSettle first.
 * Timed effects are checked just before and just after they are due, with the world stepped in
 * between.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "game/run/Coin.h"
#include "game/runner/HeartManager.h"
#include "tests/runner/RunnerWorld.h"

namespace {

using game::RunnerConstants;

// Adds builders for the objects the runner meets. Obstacles share one tag and collectibles
// another, so within each group the object's name is what tells the kinds apart.
class RunnerContacts : public RunnerWorld {
 protected:
  // An obstacle as the track lays them: tagged, with a fall animator and two colliders.
  eng::GameObject* Obstacle(const std::string& name, float x, eng::Transform* parent = nullptr,
                            float z = 0.0f) {
    eng::GameObject* o = world().CreateObject(name, parent);
    o->tag = "obstacle";
    o->transform.localPosition = {x, 0.8f, z};
    auto* anim = o->AddComponent<eng::Animator>();
    // Starts disabled so that a later check for an enabled animator proves the contact switched it
    // on.
    anim->SetEnabled(false);
    o->AddComponent<eng::BoxCollider>()->size = {1.0f, 0.8f, 0.4f};
    // A second collider on the same object catches a contact that switches off the first one it
    // finds and leaves the other solid.
    o->AddComponent<eng::BoxCollider>()->size = {0.2f, 1.2f, 0.2f};
    return o;
  }
  eng::GameObject* Collectible(const std::string& name, glm::vec3 at, eng::Transform* parent = nullptr) {
    eng::GameObject* o = world().CreateObject(name, parent);
    o->tag = "coin";
    o->transform.localPosition = at;
    auto* box = o->AddComponent<eng::BoxCollider>();
    box->isTrigger = true;
    box->size = glm::vec3(0.5f);
    o->AddComponent<game::Coin>();
    return o;
  }
  // Also true for an object with no colliders, so it proves something only for objects that were
  // given boxes, as Obstacle does.
  static bool AllCollidersOff(eng::GameObject* o) {
    std::vector<eng::BoxCollider*> boxes;
    o->GetComponents(boxes);
    for (auto* b : boxes)
      if (b->enabled()) return false;
    return true;
  }
};

// ---- The contact table: every form against every obstacle kind ----

enum class Outcome { Dies, JumpsOut, RollsOn, FliesOn };

// One row of the contact table. The obstacle field becomes the object's name, and the token is
// passed to Metamorphose before the contact.
struct ContactCase {
  const char* form;
  const char* token;  // how the form is taken, null on foot
  const char* obstacle;
  Outcome outcome;
};

// GoogleTest finds this by argument lookup and uses it to name the failing row; without it the
// struct would be printed as raw bytes.
void PrintTo(const ContactCase& c, std::ostream* os) {
  *os << c.form << " vs " << c.obstacle;
}

// TEST_P needs a fixture that carries the parameter, so the interface is mixed into the ordinary
// contact fixture.
class ContactTable : public RunnerContacts, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(ContactTable, Outcome) {
  const ContactCase& c = GetParam();
  BeginAndSettle();
  if (c.token) norrik->Metamorphose(c.token);
  Frames(2);
  // Stops the row here if the form was not taken or the runner is airborne, since the outcome
  // below would then say nothing about the table.
  ASSERT_EQ(norrik->currentShape.get(), Form(c.form));
  ASSERT_TRUE(norrik->grounded);
  // A value that differs from both 0 and 5, so the checks below can tell a contact that rewrote
  // the counter from one that left it alone.
  norrik->contactFrames = 100;
  // The opening jump has already fired this trigger, so jumps are compared with the count before
  // the contact and not with zero.
  const int jumps = norrik->runnerAnimator->TriggerCount("jump");

  // Placed at the runner's own x, which makes FrontFall the expected trigger for every row.
  eng::GameObject* o = Obstacle(c.obstacle, X());
  norrik->HandleCollisionWith(o);

  // Whatever the form, the obstacle falls and stops colliding.
  EXPECT_EQ(o->GetComponent<eng::Animator>()->TriggerCount("FrontFall"), 1);
  EXPECT_TRUE(o->GetComponent<eng::Animator>()->enabled());
  EXPECT_TRUE(AllCollidersOff(o));

  switch (c.outcome) {
    case Outcome::Dies:
      EXPECT_TRUE(norrik->dead);
      EXPECT_FLOAT_EQ(game::GameManager::shared(world()).speed, 0.0f);
      // Only the runner on foot sinks into water.
      EXPECT_EQ(RunnerBox()->enabled(),
                !(std::string(c.form) == "body" && std::string(c.obstacle) == "Water"));
      break;
    case Outcome::JumpsOut:
      EXPECT_FALSE(norrik->dead);
      EXPECT_EQ(norrik->currentShape.get(), Form("body"));
      EXPECT_TRUE(norrik->jumpWatch.running());
      EXPECT_EQ(norrik->runnerAnimator->TriggerCount("jump"), jumps + 1);
      // Of the forms that jump out, the car leaves the counter at 0 and the tank at 5.
      EXPECT_EQ(norrik->contactFrames, std::string(c.form) == "car" ? 0 : 5);
      break;
    case Outcome::RollsOn:
      EXPECT_FALSE(norrik->dead);
      EXPECT_EQ(norrik->currentShape.get(), Form("tank"));
      EXPECT_EQ(norrik->contactFrames, 5);
      break;
    case Outcome::FliesOn:
      EXPECT_FALSE(norrik->dead);
      EXPECT_EQ(norrik->currentShape.get(), Form("plane"));
      // Still the 100 set above: a contact in the plane does not touch the counter.
      EXPECT_EQ(norrik->contactFrames, 100);
      break;
  }
}

// Four forms against five obstacles, 20 rows. On foot everything kills and the plane passes
// everything; the car dies on Water and RockWall, the tank on Water alone. A new form or obstacle
// needs a row for each pairing.
const ContactCase kContactCases[] = {
    {"body", nullptr, "Barrier", Outcome::Dies},      {"body", nullptr, "Water", Outcome::Dies},
    {"body", nullptr, "RockWall", Outcome::Dies},     {"body", nullptr, "Bridgehead", Outcome::Dies},
    {"body", nullptr, "fence", Outcome::Dies},        {"car", "key", "Barrier", Outcome::JumpsOut},
    {"car", "key", "Water", Outcome::Dies},           {"car", "key", "RockWall", Outcome::Dies},
    {"car", "key", "Bridgehead", Outcome::JumpsOut},  {"car", "key", "fence", Outcome::JumpsOut},
    {"tank", "bullet", "Barrier", Outcome::RollsOn},  {"tank", "bullet", "Water", Outcome::Dies},
    {"tank", "bullet", "RockWall", Outcome::RollsOn}, {"tank", "bullet", "Bridgehead", Outcome::JumpsOut},
    {"tank", "bullet", "fence", Outcome::JumpsOut},   {"plane", "hat", "Barrier", Outcome::FliesOn},
    {"plane", "hat", "Water", Outcome::FliesOn},      {"plane", "hat", "RockWall", Outcome::FliesOn},
    {"plane", "hat", "Bridgehead", Outcome::FliesOn}, {"plane", "hat", "fence", Outcome::FliesOn},
};
// Creates one test per row; without it the TEST_P body has no cases to run.
INSTANTIATE_TEST_SUITE_P(FormByObstacle, ContactTable, ::testing::ValuesIn(kContactCases));

TEST_F(RunnerContacts, FallDirectionFollowsTheRunnersSide) {
  BeginAndSettle();
  norrik->Metamorphose("hat");  // flies on, so every contact counts
  struct Case {
    float obstacleX;
    const char* trigger;
  };
  // The runner stands at x 0. An obstacle 0.2 to either side still counts as in front, while one a
  // full column away, at 1.2 or -1.2, falls sideways. The exact limit between 0.2 and 1.2 is not
  // pinned here.
  const Case cases[] = {{0.2f, "FrontFall"}, {-0.2f, "FrontFall"}, {1.2f, "LeftFall"}, {-1.2f, "RightFall"}};
  for (const Case& c : cases) {
    eng::GameObject* o = Obstacle("Barrier", c.obstacleX);
    norrik->HandleCollisionWith(o);
    auto* anim = o->GetComponent<eng::Animator>();
    // All three triggers are counted, so a contact that fires the right one and another as well
    // also fails.
    for (const char* t : {"FrontFall", "LeftFall", "RightFall"})
      EXPECT_EQ(anim->TriggerCount(t), std::string(t) == c.trigger ? 1 : 0) << c.obstacleX << " " << t;
  }
}

TEST_F(RunnerContacts, ASolidObstacleKillsThroughPhysicsAfterTheStartGrace) {
  BeginAndSettle();
  eng::GameObject* o = Obstacle("Barrier", 0.0f);
  o->transform.localPosition = {0.0f, 0.8f, 0.0f};
  // Two frames at 60 Hz last about 33 ms, enough for at least one 20 ms physics step to report the
  // contact.
  Frames(2);
  EXPECT_TRUE(norrik->dead);
}

TEST_F(RunnerContacts, CollisionsAreHeldBackAfterASmash) {
  BeginAndSettle();
  // At 3 a solid contact is still ignored; the tests that want one to count set 100.
  norrik->contactFrames = 3;
  eng::GameObject* o = Obstacle("Barrier", 0.0f);
  norrik->OnCollisionEnter(eng::Collision{o, o->GetComponent<eng::BoxCollider>()});
  EXPECT_FALSE(norrik->dead);
  // Trigger contacts are never held back.
  norrik->contactFrames = 3;
  norrik->OnTriggerEnter(eng::Collision{o, o->GetComponent<eng::BoxCollider>()});
  EXPECT_TRUE(norrik->dead);
}

TEST_F(RunnerContacts, OffTheEdgeOfANarrowPiece) {
  BeginAndSettle();
  eng::GameObject* piece = world().CreateObject("SlimLand", &landContainer->transform);
  eng::GameObject* groundGroup = world().CreateObject("Ground", &piece->transform);
  eng::GameObject* plank = world().CreateObject("Plank", &groundGroup->transform);
  plank->tag = "ground";
  norrik->contactFrames = 100;
  // The runner rests at about 0.45, so 0.2 puts it below the surface it runs on, beside the plank
  // and not on top of it.
  norrik->transform().localPosition.y = 0.2f;
  // There is no collider in this collision, so the handler has to decide from the object and its
  // parents.
  norrik->OnCollisionEnter(eng::Collision{plank, nullptr});
  EXPECT_TRUE(norrik->dead);
}

// ---- Pickups and inventory ----

TEST_F(RunnerContacts, FreshInstallCounters) {
  EXPECT_EQ(prefs->GetInt("heart"), 1);
  // Asks for the key itself, because a stored zero and a missing entry can read the same through
  // GetInt.
  EXPECT_TRUE(prefs->HasKey("coin"));
  EXPECT_TRUE(prefs->HasKey("gem"));
  EXPECT_EQ(coins->text, "0");
  EXPECT_EQ(followers->text, "0");
  EXPECT_EQ(hearts->text, "1");
}

TEST_F(RunnerContacts, PickupsGoToTheirCounterAndDisplay) {
  BeginAndSettle();
  struct Case {
    const char* name;
    const char* key;
    eng::Text* display;
  };
  // All three carry the coin tag, so the name must choose the counter. The "(Clone)" suffix checks
  // that a name with something added is still recognised. Gems are shown in the followers text.
  const Case cases[] = {
      {"Diamond(Clone)", "gem", followers}, {"Heart", "heart", hearts}, {"NorrikCoin", "coin", coins}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three counters are read first, so a pickup that also feeds a wrong counter is caught.
    const int gem = prefs->GetInt("gem"), heart = prefs->GetInt("heart"), coin = prefs->GetInt("coin");
    eng::GameObject* o = Collectible(c.name, {3.0f, 1.2f, 8.0f});
    norrik->HandleCollisionWith(o);
    // The comparison adds 1 for the counter this pickup belongs to and 0 for the others.
    EXPECT_EQ(prefs->GetInt("gem"), gem + (std::string(c.key) == "gem"));
    EXPECT_EQ(prefs->GetInt("heart"), heart + (std::string(c.key) == "heart"));
    EXPECT_EQ(prefs->GetInt("coin"), coin + (std::string(c.key) == "coin"));
    EXPECT_EQ(c.display->text, std::to_string(prefs->GetInt(c.key)));
    // The coin is marked at once, but the object lives until the end of the frame. No frame is
    // stepped here, so the pointer is still good for the second contact.
    EXPECT_TRUE(o->GetComponent<game::Coin>()->destroyed);
    EXPECT_FALSE(o->GetComponent<eng::BoxCollider>()->enabled());
    // A repeated contact yields nothing.
    norrik->HandleCollisionWith(o);
    // Picks the starting value of this pickup's own counter; after two contacts it must be up by
    // exactly one.
    EXPECT_EQ(prefs->GetInt(c.key), (std::string(c.key) == "gem"     ? gem
                                     : std::string(c.key) == "heart" ? heart
                                                                     : coin) +
                                        1);
  }
  EXPECT_EQ(followers->text, "1");
  EXPECT_EQ(coins->text, "1");
}

TEST_F(RunnerContacts, ACollectibleAtTheRunnerIsTakenThroughItsTrigger) {
  BeginAndSettle();
  Collectible("Diamond", {0.0f, 1.2f, 0.0f});
  // Three frames, 50 ms, cover at least two physics steps, so the count of 1 also shows that a
  // lasting overlap pays once.
  Frames(3);
  EXPECT_EQ(prefs->GetInt("gem"), 1);
}

TEST_F(RunnerContacts, NothingIsTakenOnceDead) {
  BeginAndSettle();
  norrik->Die();
  norrik->HandleCollisionWith(Collectible("Diamond", {3.0f, 1.2f, 8.0f}));
  EXPECT_EQ(prefs->GetInt("gem"), 0);
}

// ---- Tokens and forms ----

TEST_F(RunnerContacts, TokensTurnTheRunnerIntoVehicles) {
  BeginAndSettle();
  struct Case {
    const char* tag;
    const char* form;
    int speed;
  };
  // The tokens follow each other within the six seconds of power, so the second and third also
  // test going from one vehicle straight to another.
  const Case cases[] = {{"key", "car", 38}, {"hat", "plane", 48}, {"bullet", "tank", 23}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    eng::GameObject* token = world().CreateObject("Token");
    token->tag = c.tag;
    // A handle turns false once its object is destroyed, which a raw pointer could not show.
    const eng::Handle<eng::GameObject> tokenHandle(token);
    norrik->HandleCollisionWith(token);
    EXPECT_EQ(norrik->currentShape.get(), Form(c.form));
    EXPECT_TRUE(Form(c.form)->gameObject()->activeSelf());
    EXPECT_FALSE(norrik->body->gameObject()->activeSelf());
    EXPECT_TRUE(norrik->superPowerIndicator->activeSelf());
    // The used token goes away at the end of the frame, so one must pass before the handle is
    // checked.
    Frames(1);
    EXPECT_FALSE(tokenHandle);
    EXPECT_FLOAT_EQ(game::GameManager::shared(world()).speed, float(c.speed));
    // Grown back from zero in half a second.
    EXPECT_LT(Form(c.form)->transform().localScale.x, 0.2f);
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(Form(c.form)->transform().localScale.x, 1.0f);
  }
}

TEST_F(RunnerContacts, ASecondTokenRestartsTheFullTime) {
  BeginAndSettle();
  norrik->Metamorphose("key");
  Seconds(3.0f);
  norrik->Metamorphose("hat");
  EXPECT_FALSE(norrik->car->gameObject()->activeSelf());
  // The form left behind is shrunk to zero, so it can grow from nothing the next time it is taken.
  EXPECT_EQ(norrik->car->transform().localScale, glm::vec3(0.0f));
  EXPECT_FLOAT_EQ(norrik->powerWatch.elapsed, 0.0f);
  // 5.8 s after the second token is 8.8 s after the first, so the plane would be gone had the old
  // time kept running. Another 0.4 s makes 6.2 and passes the six second limit.
  Seconds(5.8f);
  EXPECT_EQ(norrik->currentShape.get(), Form("plane"));
  Seconds(0.4f);
  EXPECT_EQ(norrik->currentShape.get(), Form("body"));
  EXPECT_TRUE(norrik->powerWatch.stopped);
  EXPECT_FALSE(norrik->superPowerIndicator->activeSelf());
}

TEST_F(RunnerContacts, PowerBarIsEmptyOnFootAndLinearInAVehicle) {
  BeginAndSettle();
  auto width = [&] { return powerBar->GetComponent<eng::RectTransform>()->size.x; };
  EXPECT_FLOAT_EQ(width(), 0.0f);
  norrik->Metamorphose("bullet");
  Seconds(1.5f);
  // A full bar is 300 wide and lasts 6 s, so it loses 50 per second: 225 after 1.5 s, 150 after 3
  // s, 75 after 4.5 s. The tolerance of 2 is worth 0.04 s, a little over two frames.
  EXPECT_NEAR(width(), 300.0f * 0.75f, 2.0f);
  Seconds(1.5f);
  EXPECT_NEAR(width(), 150.0f, 2.0f);
  Seconds(1.5f);
  EXPECT_NEAR(width(), 75.0f, 2.0f);
  // Brings the total to 6.1 s, just past the end of the power.
  Seconds(1.6f);
  EXPECT_FLOAT_EQ(width(), 0.0f);
  EXPECT_EQ(powerBar->GetComponent<eng::RectTransform>()->size.y, 40.0f);
}

TEST_F(RunnerContacts, OnlyTheEndOfThePlaneSetsFall) {
  struct Case {
    const char* token;
    bool fall;
  };
  BeginAndSettle();
  for (const Case c : {Case{"key", false}, Case{"bullet", false}, Case{"hat", true}}) {
    SCOPED_TRACE(c.token);
    BodyAnimator()->SetBool("fall", false);
    // The power is left to run out by itself, so this covers its timed end; the end by a jump has
    // its own test.
    norrik->Metamorphose(c.token);
    while (norrik->currentShape.get() != Form("body")) Frames(1);
    EXPECT_EQ(BodyAnimator()->GetBool("fall"), c.fall);
    Seconds(2.0f);  // down again: the fall is over
    EXPECT_FALSE(BodyAnimator()->GetBool("fall"));
  }
}

TEST_F(RunnerContacts, AJumpEndsAVehicle) {
  BeginAndSettle();
  norrik->Metamorphose("key");
  Frames(2);
  const int jumps = norrik->runnerAnimator->TriggerCount("jump");
  norrik->Jump(false);
  EXPECT_EQ(norrik->currentShape.get(), Form("body"));
  EXPECT_EQ(norrik->runnerAnimator->TriggerCount("jump"), jumps + 1);
  EXPECT_TRUE(norrik->powerWatch.stopped);
  // Lets the jump land before the plane is taken, since a jump lasts about a second.
  Seconds(1.5f);

  norrik->Metamorphose("hat");
  Seconds(1.2f);
  ASSERT_GT(Y(), 4.3f);
  norrik->Jump(false);  // the plane may "jump" in the air: it ends and the runner falls
  EXPECT_EQ(norrik->currentShape.get(), Form("body"));
  EXPECT_TRUE(BodyAnimator()->GetBool("fall"));
  // Still the one jump from the car: ending the plane in the air starts a fall and fires no jump
  // trigger.
  EXPECT_EQ(norrik->runnerAnimator->TriggerCount("jump"), jumps + 1);
  Seconds(1.5f);
  EXPECT_NEAR(Y(), 0.45f, 0.02f);
}

TEST_F(RunnerContacts, HighCoinsShowOnlyWhileThePlaneFlies) {
  BeginAndSettle();
  eng::GameObject* piece = world().CreateObject("Land", &landContainer->transform);
  auto* high = Collectible("Diamond", {0.0f, 4.0f, 3.0f}, &piece->transform)->GetComponent<game::Coin>();
  auto* low = Collectible("Diamond", {0.0f, 1.2f, 3.0f}, &piece->transform)->GetComponent<game::Coin>();
  // Neither 0 nor 1, so any write to the low coin by the form change would show.
  low->targetScale = glm::vec3(0.5f);
  norrik->Metamorphose("hat");
  EXPECT_EQ(high->targetScale, glm::vec3(1.0f));
  EXPECT_EQ(low->targetScale, glm::vec3(0.5f));
  norrik->Metamorphose("key");
  EXPECT_EQ(high->targetScale, glm::vec3(0.0f));
}

// ---- Death and continue ----

TEST_F(RunnerContacts, DeathSequence) {
  BeginAndSettle();
  norrik->Metamorphose("key");
  Frames(2);
  // A recognisable scale: death must remember it for the respawn and then run its own sequence at
  // 1.
  world().time.timeScale = 1.25f;
  norrik->HandleCollisionWith(Obstacle("RockWall", 0.0f));
  ASSERT_TRUE(norrik->dead);
  EXPECT_FLOAT_EQ(norrik->lastTimeScale, 1.25f);
  EXPECT_FLOAT_EQ(world().time.timeScale, 1.0f);
  EXPECT_TRUE(BodyAnimator()->GetBool("dead"));
  EXPECT_EQ(camera->offset, glm::vec3(0.0f, 5.0f, -10.0f));
  EXPECT_FLOAT_EQ(camera->followRate, 2.0f);
  EXPECT_FALSE(ui->pauseButton->gameObject()->activeSelf());
  EXPECT_FALSE(deathDial->isPaused);
  EXPECT_FLOAT_EQ(deathDial->CurrentTime(), 0.0f);
  EXPECT_TRUE(norrik->car->transform().GetChild(1)->gameObject()->activeSelf());  // the wreck
  EXPECT_TRUE(world().log.Contains("Am murit baza"));

  // A second death during the sequence does nothing.
  world().time.timeScale = 1.1f;
  // A second set of routines would run the death sequence twice, and overwriting the saved scale
  // with 1.1 would make the respawn resume at the wrong pace.
  const size_t routines = world().routineCount();
  norrik->Die();
  EXPECT_FLOAT_EQ(norrik->lastTimeScale, 1.25f);
  EXPECT_EQ(world().routineCount(), routines);
  world().time.timeScale = 1.0f;

  // The panel is still hidden at 2.9 s and visible at 3.05 s, which pins the delay to about three
  // seconds.
  Seconds(2.9f);
  EXPECT_FALSE(ui->deadPanel->activeSelf());
  Seconds(0.15f);
  EXPECT_TRUE(ui->deadPanel->activeSelf());
  EXPECT_FALSE(ui->runningPanel->activeSelf());
}

TEST_F(RunnerContacts, RespawnDropsTheRunnerInTheMiddleColumnOnFoot) {
  BeginAndSettle();
  // The visible track, well ahead of the runner: a plain piece, a narrow piece and a bridge piece.
  constexpr float kAhead = 50.0f;
  eng::GameObject* plain = world().CreateObject("Land", &landContainer->transform);
  const eng::Handle<eng::GameObject> barrier = Obstacle("Barrier", 1.2f, &plain->transform, kAhead);
  eng::GameObject* head = Obstacle("Bridgehead", 0.0f, &plain->transform, kAhead);
  // Sits below the bridgehead, not directly on the piece. It must survive along with its parent,
  // while the rock nested under Props must go, so the clearing looks into groups but not into a
  // bridgehead.
  const eng::Handle<eng::GameObject> underHead = Obstacle("Barrier", 0.0f, &head->transform);
  const eng::Handle<eng::GameObject> deep = Obstacle("Deep water", 0.0f, &plain->transform, kAhead + 5.0f);
  eng::GameObject* props = world().CreateObject("Props", &plain->transform);
  const eng::Handle<eng::GameObject> rock = Obstacle("Rock", 0.0f, &props->transform, kAhead + 10.0f);
  eng::GameObject* slim = world().CreateObject("SlimLand", &landContainer->transform);
  const eng::Handle<eng::GameObject> onSlim = Obstacle("Barrier", 0.0f, &slim->transform, kAhead);
  const eng::Handle<eng::GameObject> headHandle(head);
  eng::GameObject* bridge = world().CreateObject("LineBridge", &landContainer->transform);
  bridge->transform.localPosition = {0.0f, 0.0f, kAhead};
  // Takes the first child slot, making Water the second and Planks the third. The order of
  // creation matters, because the colliders are switched by child index.
  world().CreateObject("Ground", &bridge->transform);
  eng::GameObject* water = world().CreateObject("Water", &bridge->transform);
  eng::GameObject* waterPart = world().CreateObject("Surface", &water->transform);
  auto* waterBox = waterPart->AddComponent<eng::BoxCollider>();
  eng::GameObject* planks = world().CreateObject("Planks", &bridge->transform);
  eng::GameObject* plank = world().CreateObject("Plank", &planks->transform);
  auto* plankBox = plank->AddComponent<eng::BoxCollider>();

  norrik->MoveLeft();
  Seconds(0.3f);
  norrik->Metamorphose("bullet");
  Frames(2);
  world().time.timeScale = 1.3f;
  norrik->HandleCollisionWith(Obstacle("Water", -1.2f));  // the tank sinks
  ASSERT_TRUE(norrik->dead);
  EXPECT_FALSE(plankBox->enabled());
  EXPECT_TRUE(waterBox->enabled());  // only from the third child on
  Seconds(3.2f);

  norrik->Respawn();
  EXPECT_FALSE(norrik->dead);
  // The scale from before the death comes back, not the 1 used during the sequence.
  EXPECT_FLOAT_EQ(world().time.timeScale, 1.3f);
  EXPECT_EQ(norrik->currentLine, 0);
  EXPECT_EQ(norrik->transform().localPosition, glm::vec3(0.0f, 10.0f, 0.0f));
  EXPECT_EQ(norrik->currentShape.get(), Form("body"));
  EXPECT_TRUE(norrik->body->gameObject()->activeSelf());
  EXPECT_FALSE(norrik->tank->gameObject()->activeSelf());
  EXPECT_FALSE(BodyAnimator()->GetBool("dead"));
  EXPECT_TRUE(BodyAnimator()->GetBool("fall"));
  EXPECT_TRUE(RunnerBox()->enabled());
  EXPECT_TRUE(plankBox->enabled());
  EXPECT_TRUE(ui->runningPanel->activeSelf());
  EXPECT_TRUE(ui->pauseButton->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(game::GameManager::shared(world()).speed, RunnerConstants::BaseSpeed);
  // The x offset is 0 again; in the left column it would be -1.
  EXPECT_EQ(camera->offset, glm::vec3(0.0f, 4.8f, -4.32f));
  // No column change may be left running, or it would pull the runner away from the middle as it
  // drops.
  EXPECT_TRUE(norrik->moveWatch->stopped);

  Frames(1);  // destroys happen at the end of the frame
  EXPECT_FALSE(barrier);
  EXPECT_FALSE(rock);
  EXPECT_TRUE(headHandle);
  EXPECT_TRUE(underHead);
  EXPECT_TRUE(deep);
  EXPECT_TRUE(onSlim);

  // It drops in from height 10 and runs on, counting from where it stopped.
  const float metricAtRespawn = norrik->runMetric;
  Seconds(2.0f);
  EXPECT_NEAR(Y(), 0.45f, 0.02f);
  EXPECT_NEAR(X(), 0.0f, 1e-5f);
  EXPECT_GT(norrik->runMetric, metricAtRespawn);

  // A respawn while alive does nothing.
  norrik->transform().localPosition.x = 0.5f;
  norrik->Respawn();
  EXPECT_FLOAT_EQ(X(), 0.5f);
}

TEST_F(RunnerContacts, AHeartIsSpentOnlyWhenOneIsLeft) {
  BeginAndSettle();
  // This local hides the fixture's text of the same name, so below it means the heart button's
  // manager, not the counter display.
  auto* hearts =
      ui->deadPanel->transform.Find("HeartButton")->gameObject()->GetComponent<game::HeartManager>();
  ASSERT_NE(hearts, nullptr);
  norrik->Die();
  Seconds(3.1f);
  ASSERT_TRUE(ui->deadPanel->activeSelf());
  EXPECT_EQ(heartCaption->text, "USE");
  EXPECT_EQ(hearts->heartCount, 1);

  hearts->AttemptRespawn();
  EXPECT_FALSE(norrik->dead);
  EXPECT_EQ(prefs->GetInt("heart"), 0);
  EXPECT_EQ(heartCaption->text, "USE");  // not refreshed until the button shows again

  // Dead again before the panel reopens: the caption still says so, but no heart is left.
  Seconds(1.0f);
  norrik->Die();
  // Tried before the three second delay has shown the panel again, so the stale caption must not
  // decide: the stored count of 0 does.
  hearts->AttemptRespawn();
  EXPECT_TRUE(norrik->dead);
  EXPECT_EQ(prefs->GetInt("heart"), 0);

  // Now the panel has reopened and the caption is refreshed from the empty count.
  Seconds(3.1f);
  EXPECT_EQ(heartCaption->text, "NO HEARTS");
  hearts->AttemptRespawn();
  EXPECT_TRUE(norrik->dead);
}

}  // namespace
