// The keys of the moves: their bindings, what each pressed key does, and what a stored binding may hold.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/services/KeyValueStore.h"
#include "game/run/Access.h"

namespace {

using game::Access;
using game::Move;

struct AccessTest : ::testing::Test {
  void SetUp() override { world.SetPrefs(prefs.get()); }
  std::optional<Move> For(const char* key) { return Access::MoveForKey(world, key); }
  std::unique_ptr<eng::KeyValueStore> prefs = eng::MakeMemoryStore();
  eng::World world;
};

TEST_F(AccessTest, EachKeyMakesTheMoveItIsBoundToAndTheLettersBesideTheArrowsTheirs) {
  struct Case {
    const char* key;
    std::optional<Move> move;
  };
  const Case defaults[] = {{"Left", Move::Left},  {"Right", Move::Right},  {"Up", Move::Jump},
                           {"Down", Move::Slide}, {"A", Move::Left},       {"D", Move::Right},
                           {"W", Move::Jump},     {"Space", Move::Jump},   {"S", Move::Slide},
                           {"J", std::nullopt},   {"Escape", std::nullopt}};
  for (const Case& c : defaults) EXPECT_EQ(For(c.key), c.move) << c.key;

  // Jump on J; Slide on W (W stops jumping); Left on Right: the two swap.
  Access::Bind(world, Move::Jump, "J");
  Access::Bind(world, Move::Slide, "W");
  Access::Bind(world, Move::Left, "Right");
  const Case bound[] = {{"J", Move::Jump},      {"Up", std::nullopt},  {"W", Move::Slide},
                        {"Down", std::nullopt}, {"Space", Move::Jump}, {"Right", Move::Left},
                        {"Left", Move::Right},  {"A", Move::Left}};
  for (const Case& c : bound) EXPECT_EQ(For(c.key), c.move) << c.key;
  EXPECT_EQ(prefs->GetString("keyLeft"), "Right");
  EXPECT_EQ(prefs->GetString("keyRight"), "Left");
  EXPECT_EQ(Access::BoundKeyName(world, Move::Jump), "J");
}

TEST_F(AccessTest, EscapeAndNamesNoKeyGivesAreNeverBound) {
  Access::Bind(world, Move::Jump, "Escape");
  Access::Bind(world, Move::Jump, "Enter");
  EXPECT_FALSE(prefs->HasKey("keyJump"));
  for (const char* stored : {"Escape", "", "left", "F13", "\xC8\x99"}) {
    prefs->SetString("keySlide", stored);
    EXPECT_EQ(Access::BoundKeyName(world, Move::Slide), "Down") << stored;
    EXPECT_EQ(For("Down"), Move::Slide) << stored;
  }
}

}  // namespace
