#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "game/run/RunResults.h"
#include "game/runner/Norrik.h"
#include "game/ui/CounterText.h"
#include "tests/support/GameFixture.h"

namespace {

// The results screen and the milestone banner on the real game scene; the runner is left to crash.
class RunResultsTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    prefs->SetInt("acceptTerms", 1);
  }
  game::RunResults* results() { return Find<game::RunResults>("RunResults"); }
  game::Norrik* runner() { return world().FindObjectOfType<game::Norrik>(); }
  std::string TextOf(const std::string& path) {
    eng::Transform* t = &world().Find("ResultsLayer")->transform;
    for (size_t from = 0; t && from <= path.size();) {
      const size_t to = std::min(path.find('/', from), path.size());
      t = t->Find(path.substr(from, to - from));
      from = to + 1;
    }
    if (!t) {
      ADD_FAILURE() << "no " << path;
      return {};
    }
    return t->gameObject()->GetComponent<eng::Text>()->text;
  }
  bool Up(const std::string& name) { return world().Find(name) != nullptr; }
  // Starts a run and plays until the results screen is up (the continue offer left to run out).
  void PlayToResults() {
    Frames(2);
    Tap("PlayButton");
    for (int i = 0; i < 60 * 40 && !Up("ResultsLayer"); ++i) Frames(1);
    ASSERT_TRUE(Up("ResultsLayer"));
    Frames(1);
  }
};

// This run's distance and pickups, NEW BEST with its sound only when a stored best was beaten, and the
// totals below. What the run picked up is what the stored counts grew by (no heart was spent).
TEST_F(RunResultsTest, TheResultsTellThisRunAndNewBestWhenTheBestWasBeaten) {
  struct Case {
    const char* what;
    std::optional<float> bestBefore;
    bool newBest;
  };
  const Case cases[] = {
      {"a first run: no best to beat", std::nullopt, false},
      {"a best beaten", 1.0f, true},
      {"a best not reached", 100000.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prefs->DeleteKey("metric");
    if (c.bestBefore) prefs->SetFloat("metric", *c.bestBefore);
    prefs->SetInt("gem", 7);
    prefs->SetInt("coin", 3);
    prefs->SetInt("heart", 1);
    Boot(9);
    PlayToResults();
    const game::Norrik* n = runner();
    EXPECT_EQ(n->tally.gems, prefs->GetInt("gem", 0) - 7);
    EXPECT_EQ(n->tally.coins, prefs->GetInt("coin", 0) - 3);
    EXPECT_EQ(n->tally.hearts, prefs->GetInt("heart", 0) - 1);
    EXPECT_GT(n->tally.gems, 0) << "the seed's run picks up gems";
    EXPECT_EQ(TextOf("Score/DistanceValue"), game::WholeNumberText(n->runMetric));
    EXPECT_EQ(TextOf("ThisRun/RunFollowers/Value"), "+" + std::to_string(n->tally.gems));
    EXPECT_EQ(TextOf("ThisRun/RunCoins/Value"), "+" + std::to_string(n->tally.coins));
    EXPECT_EQ(TextOf("ThisRun/RunHearts/Value"), "+" + std::to_string(n->tally.hearts));
    EXPECT_EQ(TextOf("Counters/FollowersCounter/Value"), std::to_string(prefs->GetInt("gem", 0)));  // totals
    EXPECT_EQ(results()->NewBest(), c.newBest);
    EXPECT_EQ(Up("NewBest"), c.newBest);
    EXPECT_EQ(results()->newBestSound->isPlaying(), c.newBest);
    EXPECT_FALSE(Up("ResultsMilestonesButton")) << "no milestone passed";
  }
}

// A milestone passed during the run shows its banner for a few seconds, and the results screen then
// offers the milestones.
TEST_F(RunResultsTest, AMilestonePassedInTheRunShowsABannerAndALinkOnTheResults) {
  prefs->SetInt("gem", 99);
  Boot(3);
  Frames(2);
  Tap("PlayButton");
  Frames(30);
  EXPECT_FALSE(Up("MilestoneBanner"));
  runner()->AddValueToInventory("gem", 2);  // 101: past 100
  Frames(1);
  ASSERT_TRUE(Up("MilestoneBanner"));
  EXPECT_EQ(results()->BannerMilestone(), 100);
  Seconds(game::RunResults::kBannerSeconds - 0.2f);
  EXPECT_TRUE(Up("MilestoneBanner"));
  Seconds(0.4f);
  EXPECT_FALSE(Up("MilestoneBanner"));
  EXPECT_EQ(results()->MilestonesPassed(), std::vector<int>{100});
  for (int i = 0; i < 60 * 40 && !Up("ResultsLayer"); ++i) Frames(1);
  Frames(1);
  EXPECT_TRUE(Up("ResultsMilestonesButton"));
}

}  // namespace
