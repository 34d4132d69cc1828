/*
 * Plays one seeded game through text commands and checks the JSON snapshot after the important
 * steps. The single test is one long chain: the heart granted at launch pays for the first
 * continue, so the second crash finds none left and leads to a new run. Steps therefore can't be
 * reordered or removed on their own, and the waits between them give panels and movements time to
 * finish.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameSession.h"
#include "app/ScriptDriver.h"
#include "tests/support/ScriptRun.h"

namespace {

// A whole game played through the scripted driver, as a player would: start, change columns, collect,
// crash, continue with a heart, crash again, play again.
class EndToEndTest : public DriverFixture {
 protected:
  void SetUp() override {
    app::GameSession::Config c;
    c.seed = 4;
    c.echoLog = false;
    Launch(c);
  }
  // Runs with no input until the runner is down; returns the last snapshot.
  nlohmann::json RunUntilDead(float maxSeconds) {
    nlohmann::json d = Dump();
    // Polls in quarter-second steps, so a crash is seen up to 0.25 s late and a limit of 90 means
    // at most 360 waits. On a timeout the returned snapshot still shows a living runner, which is
    // why callers assert the dead flag.
    for (float t = 0; t < maxSeconds && !d["runner"]["dead"].get<bool>(); t += 0.25f) {
      Run("wait 0.25");
      d = Dump();
    }
    return d;
  }
};

TEST_F(EndToEndTest, StartCrashContinueCrashPlayAgain) {
  nlohmann::json d = Dump();
  EXPECT_EQ(d["panel"], "menu");

  Run("tap PlayButton");
  Run("wait 1.2");
  d = Dump();
  EXPECT_EQ(d["prefs"]["heart"], 1) << "a first launch gives one heart";
  EXPECT_EQ(d["panel"], "running");
  EXPECT_EQ(d["runner"]["line"], 0) << "the run starts in the middle column";
  Run("swipe left");
  Run("wait 0.3");
  EXPECT_EQ(Dump()["runner"]["line"], -1);
  Run("swipe right");
  Run("wait 0.3");
  d = Dump();
  EXPECT_EQ(d["runner"]["line"], 0);
  EXPECT_NEAR(d["runner"]["x"].get<double>(), 0.0, 1e-4) << "a column change ends on the column centre";

  d = RunUntilDead(90);
  ASSERT_TRUE(d["runner"]["dead"].get<bool>()) << "with no input the runner should crash";
  const int collected = d["prefs"]["gem"].get<int>() + d["prefs"]["coin"].get<int>();
  EXPECT_GT(collected, 0) << "the run should have picked something up";
  // Taken before the heart is spent, so the distance after the continue can be compared with it.
  const double metricAtDeath = d["runner"]["runMetric"];
  Run("wait 3.2");
  EXPECT_EQ(Dump()["panel"], "death") << "the death panel follows after its delay";

  Run("tap HeartButton");
  Run("wait 0.5");
  d = Dump();
  EXPECT_EQ(d["panel"], "running");
  EXPECT_FALSE(d["runner"]["dead"].get<bool>());
  EXPECT_EQ(d["runner"]["line"], 0);
  EXPECT_EQ(d["runner"]["form"], "body");
  EXPECT_EQ(d["prefs"]["heart"], 0);
  EXPECT_GE(d["runner"]["runMetric"].get<double>(), metricAtDeath) << "a continued run keeps its distance";

  d = RunUntilDead(90);
  ASSERT_TRUE(d["runner"]["dead"].get<bool>());
  Run("wait 3.2");
  std::string error;
  // Goes to the driver directly because here the command is expected to fail.
  EXPECT_FALSE(driver->Execute("tap HeartButton", error)) << "no heart is left to spend";
  Run("wait 6");  // the continue offer runs out and the results show
  Run("tap PlayAgainButton");
  Run("wait 1");
  d = Dump();
  EXPECT_EQ(d["prefs"]["auto"], 1);
  EXPECT_EQ(d["panel"], "running") << "the reloaded scene starts the run by itself";
  EXPECT_TRUE(d["runner"]["runStarted"].get<bool>());
  EXPECT_FALSE(d["runner"]["dead"].get<bool>());
  EXPECT_LT(d["runner"]["runMetric"].get<double>(), 30.0) << "a new run counts from zero";
}

}  // namespace
