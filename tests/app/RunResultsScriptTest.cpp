#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/ScriptRun.h"

namespace {

namespace fs = std::filesystem;

// A first run through the driver, as a test reads it from the snapshot: the hint before the first obstacle,
// the banner of a milestone passed, then the results with NEW BEST and the way to the milestones screen.
TEST(RunResultsScript, HintBannerResultsAndMilestonesInTheSnapshot) {
  char tmpl[] = "/tmp/norrik-results-run-XXXXXX";
  const fs::path root = mkdtemp(tmpl);
  const auto lines =
      LaunchWithCloud((root / "data").string(), (root / "cloud").string(),
                      "wait 2\ntap AcceptTermsButton\nsetpref metric float 20\nsetpref gem int 99\n"
                      "dump\n"
                      "tap PlayButton\nwait 0.3\ndump\n"
                      "setpref gem int 150\nwait 0.1\ndump\n"
                      "wait 14\ndump\n"
                      "tap ResultsMilestonesButton\nwait 1\ndump\n");
  fs::remove_all(root);
  ASSERT_EQ(lines.size(), 5u);
  const auto& menu = lines[0];
  EXPECT_TRUE(menu["hint"].is_null());
  EXPECT_TRUE(menu["results"].is_null()) << "no run yet";
  EXPECT_TRUE(menu["banner"].is_null());

  const auto& running = lines[1];
  EXPECT_EQ(running["panel"], "running");
  ASSERT_TRUE(running["hint"].is_object());
  EXPECT_EQ(running["hint"]["move"], "jump");  // this seed's first obstacle in the runner's way is low
  EXPECT_EQ(running["hint"]["caption"], "SWIPE UP TO JUMP");
  EXPECT_EQ(running["hint"]["key"], "or press Up");
  EXPECT_EQ(running["results"]["shown"], false);

  const auto& banner = lines[2]["banner"];
  ASSERT_TRUE(banner.is_object());
  EXPECT_EQ(banner["followers"], 100);
  EXPECT_EQ(banner["title"], "MILESTONE UNLOCKED");
  EXPECT_EQ(banner["text"], "100 followers");

  const auto& over = lines[3];
  EXPECT_EQ(over["panel"], "death");
  EXPECT_TRUE(over["banner"].is_null()) << "the banner lasts a few seconds";
  EXPECT_TRUE(over["hint"].is_null());
  const auto& results = over["results"];
  EXPECT_EQ(results["shown"], true);
  EXPECT_EQ(results["newBest"], true);
  EXPECT_GT(results["distance"].get<double>(), 20.0);
  EXPECT_EQ(results["distance"], over["runner"]["runMetric"]);
  EXPECT_EQ(results["milestones"], nlohmann::json::array({100}));
  for (const char* key : {"gems", "coins", "hearts"}) EXPECT_GE(results[key].get<int>(), 0) << key;
  EXPECT_FALSE(over["prefs"].contains("movesLearned")) << "no move was made";

  const auto& screen = lines[4]["services"]["screen"];
  ASSERT_TRUE(screen.is_object()) << "NEW MILESTONE opens the milestones";
  EXPECT_EQ(lines[4]["achievements"].size(), 27u);
  EXPECT_EQ(lines[4]["achievements"][0]["unlocked"], true) << "100 followers reported after the run";
}

}  // namespace
