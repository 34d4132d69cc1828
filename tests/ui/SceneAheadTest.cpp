#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "game/scenes/SceneAhead.h"
#include "replay/RunWatch.h"
#include "tests/support/GameFixture.h"

namespace {

// The game scene built ahead on a thread of its own while the game's own world is built and played here.
class SceneAheadTest : public GameFixture {
 protected:
  void SetUp() override {}
  // Launches the game on seed 3, starts a run and plays it for five seconds; the state it reaches.
  uint64_t PlayARun() {
    prefs.reset();
    MakeEngine(3);
    prefs->SetInt("acceptTerms", 1);
    Boot(3);
    Frames(2);
    Tap("PlayButton");
    Frames(300);
    return replay::StateHash(world());
  }
};

// The game scene comes in ahead, and nothing of its world reaches the game's: a run played beside it comes out
// as one without.
TEST_F(SceneAheadTest, ItBuildsTheGameSceneAndTheGameBesideItIsTheSame) {
  const uint64_t alone = PlayARun();
  engine.reset();
  std::optional<game::SceneAhead> ahead;
  ahead.emplace(3);
  const uint64_t beside = PlayARun();
  EXPECT_TRUE(ahead->WaitBuilt());
  ahead->Release();
  EXPECT_EQ(beside, alone);
}

}  // namespace
