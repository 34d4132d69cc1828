// The keys of the moves: their bindings, what each pressed key does, and what a stored binding may hold.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/services/KeyValueStore.h"
#include "game/ui/Access.h"

namespace {

using game::Access;
using game::RunnerKey;

// Binds keys to moves in a world whose preferences live in a memory store, then asks which move a
// key makes. Each test gets its own store and world, joined in SetUp, so no binding carries over.
// The store is declared before the world and so is destroyed after it.
struct AccessTest : ::testing::Test {
  void SetUp() override { world.SetPrefs(prefs.get()); }
  std::optional<RunnerKey> For(const char* key) { return Access::MoveForKey(world, key); }
  std::unique_ptr<eng::KeyValueStore> prefs = eng::MakeMemoryStore();
  eng::World world;
};

TEST_F(AccessTest, EachKeyMakesTheMoveItIsBoundToAndTheLettersBesideTheArrowsTheirs) {
  struct Case {
    const char* key;
    std::optional<RunnerKey> move;
  };
  const Case defaults[] = {{"Left", RunnerKey::Left},  {"Right", RunnerKey::Right}, {"Up", RunnerKey::Jump},
                           {"Down", RunnerKey::Slide}, {"A", RunnerKey::Left},      {"D", RunnerKey::Right},
                           {"W", RunnerKey::Jump},     {"Space", RunnerKey::Jump},  {"S", RunnerKey::Slide},
                           {"J", std::nullopt},        {"Escape", std::nullopt}};
  for (const Case& c : defaults) EXPECT_EQ(For(c.key), c.move) << c.key;

  // Jump on J; Slide on W (W stops jumping); Left on Right: the two swap.
  Access::Bind(world, RunnerKey::Jump, "J");
  Access::Bind(world, RunnerKey::Slide, "W");
  Access::Bind(world, RunnerKey::Left, "Right");
  // Up and Down lose their moves with the rebinding, while Space and A are extras that go on
  // working. W was an extra for Jump too, but a key bound by the player goes before that.
  const Case bound[] = {{"J", RunnerKey::Jump},     {"Up", std::nullopt},       {"W", RunnerKey::Slide},
                        {"Down", std::nullopt},     {"Space", RunnerKey::Jump}, {"Right", RunnerKey::Left},
                        {"Left", RunnerKey::Right}, {"A", RunnerKey::Left}};
  for (const Case& c : bound) EXPECT_EQ(For(c.key), c.move) << c.key;
  // The swap writes both entries, so neither move is left without a key.
  EXPECT_EQ(prefs->GetString("keyLeft"), "Right");
  EXPECT_EQ(prefs->GetString("keyRight"), "Left");
  EXPECT_EQ(Access::BoundKeyName(world, RunnerKey::Jump), "J");
}

TEST_F(AccessTest, EscapeAndNamesNoKeyGivesAreNeverBound) {
  Access::Bind(world, RunnerKey::Jump, "Escape");
  Access::Bind(world, RunnerKey::Jump, "Enter");
  EXPECT_FALSE(prefs->HasKey("keyJump"));
  // These go straight into the store, past the checks in Bind, so reading must reject them and
  // fall back to the default.
  for (const char* stored : {"Escape", "", "left", "F13", "\xC8\x99"}) {
    prefs->SetString("keySlide", stored);
    EXPECT_EQ(Access::BoundKeyName(world, RunnerKey::Slide), "Down") << stored;
    EXPECT_EQ(For("Down"), RunnerKey::Slide) << stored;
  }
}

}  // namespace
