#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <set>
#include <string>

#include "engine/core/World.h"
#include "engine/services/KeyValueStore.h"
#include "game/run/GameManager.h"
#include "game/run/MoveAsked.h"
#include "game/run/MoveHints.h"
#include "game/run/PoolingManager.h"
#include "game/runner/Norrik.h"
#include "game/runner/Swipes.h"
#include "tests/support/GameFixture.h"

namespace {

using game::Move;
using game::MoveHints;

constexpr bool kEveryMove[game::kMoveCount] = {true, true, true};
constexpr float kFar = std::numeric_limits<float>::max();

// The move hints on the real game scene, played with no input unless a test swipes.
class MoveHintsTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    prefs->SetInt("acceptTerms", 1);
  }
  MoveHints* hints() { return Find<MoveHints>("MoveHints"); }
  game::Norrik* runner() { return world().FindObjectOfType<game::Norrik>(); }
  game::GameManager* gm() { return Find<game::GameManager>("GameManager"); }
  std::optional<Move> Shown() { return hints() ? hints()->Shown() : std::nullopt; }

  void Relaunch(uint32_t seed) { Boot(seed); }
  void StartRun() {
    Frames(2);
    Tap("PlayButton");
    Frames(1);
  }
  // What stands next in the runner's way, with any move asked, however far.
  std::optional<game::AskingObstacle> NextInTheWay() {
    game::Norrik* n = runner();
    return game::NextAskingObstacle(*gm()->landContainer, n->transform().position(), n->currentLine, kFar,
                                    kEveryMove);
  }
  // Plays until the first obstacle in the runner's way is a second away; its move, or none when the run
  // ended first. Fails when a hint is up with nothing asking for it within reach.
  std::optional<Move> PlayToASecondBeforeTheFirstObstacle(int limit = 60 * 30) {
    for (int i = 0; i < limit && !runner()->dead; ++i) {
      Frames(1);
      const std::optional<game::AskingObstacle> next = NextInTheWay();
      const float speed = game::GameManager::shared(world()).speed;
      if (!next || next->distance > speed * MoveHints::kLeadSeconds) {
        EXPECT_EQ(Shown(), std::nullopt) << "a hint before any obstacle asks for it, frame " << i;
      }
      if (next && next->distance <= speed * 1.0f) return next->move;
    }
    return std::nullopt;
  }
  void Swipe(Move move) {
    const glm::vec2 to =
        move == Move::Column ? glm::vec2(200, 0) : glm::vec2(0, move == Move::Jump ? 200 : -200);
    world().FindObjectOfType<game::Swipes>()->Swipe({0, 0}, to);
  }
};

// On a first run every hint comes at least a second before the first obstacle that asks for its move,
// without pausing the run. The seeds' first obstacles ask for each of the three moves.
TEST_F(MoveHintsTest, EachHintIsUpASecondBeforeTheFirstObstacleAskingForItsMove) {
  std::set<Move> seen;
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    prefs->DeleteKey(MoveHints::LearnedKey);
    Relaunch(seed);
    StartRun();
    const std::optional<Move> asked = PlayToASecondBeforeTheFirstObstacle();
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(Shown(), asked);
    EXPECT_GE(world().time.timeScale, 1.0f);  // the run goes on under it
    seen.insert(*asked);
  }
  EXPECT_EQ(seen.size(), 3u) << "the seeds no longer cover every move";
}

// A hint stays until its move is made, then goes for good: not in this run, not after a relaunch. SHOW
// HINTS AGAIN brings every hint back. For each move, on a seed whose first obstacle asks for it.
TEST_F(MoveHintsTest, AMoveMadeEndsItsHintForGoodUntilSettingsShowThemAgain) {
  std::set<Move> done;
  for (uint32_t seed = 1; seed <= 12 && done.size() < 3; ++seed) {
    prefs->DeleteKey(MoveHints::LearnedKey);
    Relaunch(seed);
    StartRun();
    const std::optional<Move> asked = PlayToASecondBeforeTheFirstObstacle();
    ASSERT_TRUE(asked.has_value());
    if (done.count(*asked)) continue;
    done.insert(*asked);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", move " + std::to_string(int(*asked)));
    ASSERT_EQ(Shown(), asked);
    Frames(10);
    EXPECT_EQ(Shown(), asked) << "the hint stays while the move is not made";
    Swipe(*asked);
    Frames(1);
    EXPECT_NE(Shown(), asked);
    EXPECT_TRUE(MoveHints::Learned(*prefs, *asked));

    // The same track after a relaunch: the runner meets the same obstacle, with no hint for it.
    Relaunch(seed);
    StartRun();
    for (int i = 0; i < 60 * 30 && !runner()->dead; ++i) {
      Frames(1);
      ASSERT_NE(Shown(), asked) << "frame " << i;
    }
    EXPECT_TRUE(runner()->dead) << "the run met its obstacle";

    // SETTINGS, SHOW HINTS AGAIN: the next run teaches it again.
    Relaunch(seed);
    Frames(2);
    Tap("SettingsButton");
    Tap("ShowHintsButton");
    EXPECT_FALSE(prefs->HasKey(MoveHints::LearnedKey));
    Tap("SettingsCloseButton");
    StartRun();
    EXPECT_EQ(PlayToASecondBeforeTheFirstObstacle(), asked);
    EXPECT_EQ(Shown(), asked);
  }
  EXPECT_EQ(done.size(), 3u) << "the seeds no longer cover every move";
}

// The run's own opening jump and column change are not the player's, nor the jump out of a car that struck
// something: nothing is learned without input. Each swipe teaches its move.
TEST_F(MoveHintsTest, NothingIsLearnedWithoutInput) {
  Relaunch(3);  // no bridge early on
  StartRun();
  game::Norrik* n = runner();
  // Plays with the obstacles taken off the track as they come.
  auto play = [&](float seconds) {
    for (int i = 0; i < int(seconds * 60.0f); ++i) {
      for (eng::Transform* piece : gm()->landContainer->transform.children())
        n->RemoveObstacles(piece->gameObject());
      Frames(1);
    }
    ASSERT_FALSE(n->dead);
  };
  play(1.5f);
  EXPECT_FALSE(prefs->HasKey(MoveHints::LearnedKey));
  n->Metamorphose("key");
  play(0.1f);
  ASSERT_FALSE(n->OnFoot());
  n->Jump(true);  // as a strike in the car does
  play(1.5f);     // that jump is over
  EXPECT_TRUE(n->OnFoot());
  EXPECT_FALSE(prefs->HasKey(MoveHints::LearnedKey));
  for (Move m : {Move::Column, Move::Jump, Move::Slide}) {
    Swipe(m);
    play(1.5f);
    EXPECT_TRUE(MoveHints::Learned(*prefs, m)) << int(m);
  }
}

// What the next obstacle asks, on the scene's own catalogue: what it is, where it stands and how far.
TEST_F(MoveHintsTest, TheNextObstacleInTheWayTellsTheMove) {
  StartRun();
  game::GameManager* g = gm();
  eng::GameObject* land = world().CreateObject("TestLand");
  auto place = [&](size_t catalogueIndex, int column, float z) {
    eng::GameObject* o = world().Instantiate(g->extraObstacle[catalogueIndex], &land->transform);
    o->transform.localPosition = {1.4f * float(column), 0.0f, z};
    return o;
  };
  auto index = [&](const std::string& name) {
    for (size_t i = 0; i < g->extraObstacle.size(); ++i)
      if (g->extraObstacle[i] && g->extraObstacle[i]->name == name) return i;
    ADD_FAILURE() << "no obstacle " << name;
    return size_t(0);
  };
  struct Case {
    const char* name;
    int column, line;
    float z;
    std::optional<Move> expected;
  };
  const Case cases[] = {
      {"RockWall", 0, 0, 10.0f, Move::Column},   {"RockWall", 1, 0, 10.0f, std::nullopt},
      {"LowBarrier", -1, -1, 10.0f, Move::Jump}, {"Wooden fence", 0, 0, 10.0f, Move::Jump},
      {"Crate", 1, 1, 10.0f, Move::Jump},        {"ConePair", -1, -1, 10.0f, Move::Jump},
      {"Water", 0, 0, 10.0f, Move::Jump},        {"HighBar", 0, 0, 10.0f, Move::Slide},
      {"Barrier", 0, 1, 10.0f, Move::Slide},     {"HighBar", 0, 0, -1.0f, std::nullopt},  // passed
      {"HighBar", 0, 0, 40.0f, std::nullopt},                                             // beyond reach
  };
  const glm::vec3 at{0.0f, 1.0f, 0.0f};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " column " + std::to_string(c.column) + " line " +
                 std::to_string(c.line));
    eng::GameObject* o = place(std::string(c.name) == "Barrier" ? 0 : index(c.name), c.column, c.z);
    const auto next = game::NextAskingObstacle(*land, at, c.line, 30.0f, kEveryMove);
    EXPECT_EQ(next ? std::optional<Move>(next->move) : std::nullopt, c.expected);
    if (next) {
      EXPECT_LT(next->distance, c.z);  // measured to its near edge
    }
    o->transform.SetParent(nullptr);
    world().Destroy(o);
  }

  // Only the moves still to learn count, and the nearest of them wins.
  place(index("HighBar"), 0, 20.0f);
  place(index("LowBarrier"), 0, 12.0f);
  const bool slideOnly[game::kMoveCount] = {false, false, true};
  EXPECT_EQ(game::NextAskingObstacle(*land, at, 0, 30.0f, kEveryMove)->move, Move::Jump);
  EXPECT_EQ(game::NextAskingObstacle(*land, at, 0, 30.0f, slideOnly)->move, Move::Slide);
  const bool jumpOnly[game::kMoveCount] = {false, true, false},
             columnOnly[game::kMoveCount] = {true, false, false};
  EXPECT_EQ(game::NextAskingObstacle(*land, at, 0, 30.0f, jumpOnly)->move, Move::Jump);
  EXPECT_FALSE(game::NextAskingObstacle(*land, at, 0, 30.0f, columnOnly).has_value());
}

// The river is crossed on its bridge: only a runner off the bridge's column is asked to move.
TEST_F(MoveHintsTest, ABridgeHeadAsksForTheBridgesColumn) {
  StartRun();
  game::PoolingManager* pool = gm()->poolingManager.get();
  eng::GameObject* head = pool->GetLand(pool->bridgeHeadList);
  ASSERT_NE(head, nullptr);
  head->SetActive(true);
  eng::GameObject* land = world().CreateObject("TestLand");
  head->transform.SetParent(&land->transform, false);
  head->transform.localPosition = {0.0f, 0.8f, 20.0f};
  for (int i : {2, 3}) head->transform.GetChild(i)->localPosition.x = 1.2f;  // the bridge on the right
  const glm::vec3 at{0.0f, 1.0f, 0.0f};
  for (int line : {-1, 0, 1}) {
    const auto next = game::NextAskingObstacle(*land, at, line, 40.0f, kEveryMove);
    EXPECT_EQ(next.has_value(), line != 1) << line;
    if (next) {
      EXPECT_EQ(next->move, Move::Column);
    }
  }
}

// The hint's texts in both languages name the key bound to the move: the arrows, or the player's own keys.
TEST(MoveHintTexts, NameTheBoundKeyInBothLanguages) {
  auto prefs = eng::MakeMemoryStore();
  eng::World world;
  world.SetPrefs(prefs.get());
  struct Case {
    Move move;
    std::string key;
  };
  const Case arrows[] = {{Move::Column, "Left / Right"}, {Move::Jump, "Up"}, {Move::Slide, "Down"}};
  const Case own[] = {{Move::Column, "J / L"}, {Move::Jump, "K"}, {Move::Slide, "Space"}};
  for (const auto* cases : {arrows, own}) {
    if (cases == own)
      for (auto [key, name] :
           {std::pair{"keyLeft", "J"}, {"keyRight", "L"}, {"keyJump", "K"}, {"keySlide", "Space"}})
        prefs->SetString(key, name);
    for (int i = 0; i < 3; ++i)
      for (bool english : {true, false}) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.key + (english ? " en" : " ro"));
        const std::string key = MoveHints::KeyText(world, c.move, english);
        EXPECT_NE(key.find(c.key), std::string::npos) << key;
        EXPECT_EQ(key.rfind(english ? "or press " : "sau apasă ", 0), 0u) << key;
        EXPECT_NE(MoveHints::CaptionText(c.move, english), MoveHints::CaptionText(c.move, !english));
      }
  }
}

}  // namespace
