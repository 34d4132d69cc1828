/*
 * Plays one scripted game session on a data folder and a cloud folder, then a second on a new data
 * folder with the same cloud folder. The dump commands of a script come back as JSON snapshots,
 * and the checks index them in the order of the dumps. The launches depend on their order: the
 * second can restore nothing but what the first left in the shared cloud folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "app/ScriptDriver.h"
#include "tests/support/ScriptRun.h"

namespace {

namespace fs = std::filesystem;

std::vector<nlohmann::json> Launch(const fs::path& dataDir, const fs::path& cloud,
                                   const std::string& script) {
  return LaunchWithCloud(dataDir.string(), cloud.string(), script);
}

// The whole services loop through the driver: the loading scene signs in, a run dies, an advertisement
// continues it, it dies again, an item is bought, and the cloud record carries it all to a fresh device.
TEST(ServicesRun, LoadSignInAdContinueBuyAndRestoreOnAFreshDataFolder) {
  char tmpl[] = "/tmp/norrik-services-run-XXXXXX";
  // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
  // pointer to a literal.
  const fs::path root = mkdtemp(tmpl);
  const fs::path cloud = root / "cloud";
  const auto first = Launch(root / "device1", cloud,
                            "dump\n"
                            "wait 2\ndump\n"
                            "tap AcceptTermsButton\ntap PlayButton\nwait 9\ndump\n"
                            "tap WatchAdButton\nwait 5.5\ntap AdCloseButton\nwait 1.5\ndump\n"
                            "wait 18\ntap MenuButton\nwait 1\nsetpref coin int 50\n"
                            "tap ShopButton\nwait 1\ntap Deal0\ntap BuyButton\nwait 6\ndump\n");
  // One snapshot per dump in the script: at launch, after 2 s, after the death, after the continue
  // and after the purchase. The count is asserted because the indexing below would run past a
  // shorter vector.
  ASSERT_EQ(first.size(), 5u);
  EXPECT_EQ(first[0]["scene"], "LoadingScene");
  EXPECT_EQ(first[1]["scene"], "Game");
  EXPECT_EQ(first[1]["services"]["signedIn"], true);
  const auto& death = first[2];
  EXPECT_EQ(death["panel"], "death");
  EXPECT_EQ(death["services"]["ad"]["ready"], true);
  const auto& continued = first[3];
  EXPECT_EQ(continued["runner"]["dead"], false);
  EXPECT_EQ(continued["services"]["adContinues"], 1);
  const auto& bought = first[4];
  EXPECT_EQ(bought["panel"], "shop");
  EXPECT_LT(bought["prefs"]["coin"].get<int>(), 50) << "an item was bought";
  ASSERT_TRUE(bought["services"]["savedGame"].is_string());
  // The saved game is itself JSON held in a JSON string, so it takes a second parse; the check
  // above ends the test before get would throw on a missing record.
  const auto record = nlohmann::json::parse(bought["services"]["savedGame"].get<std::string>());
  EXPECT_NE(record["items"].get<std::string>().find('1'), std::string::npos)
      << "the purchase is in the cloud";
  const double best = bought["prefs"]["metric"].get<double>();
  // A best above zero keeps the restore check below from passing on two default values.
  EXPECT_GT(best, 0.0);
  EXPECT_GE(bought["services"]["analytics"]["queued"].get<int>() +
                bought["services"]["analytics"]["sent"].get<int>(),
            1);

  // A fresh data folder on the same cloud folder: the runner's start restores the progress.
  const auto second = Launch(root / "device2", cloud, "wait 9\ndump\n");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0]["prefs"]["metric"].get<double>(), best);
  EXPECT_EQ(second[0]["prefs"]["gem"], bought["prefs"]["gem"]);
  EXPECT_EQ(nlohmann::json::parse(second[0]["services"]["savedGame"].get<std::string>())["items"],
            record["items"]);
  EXPECT_TRUE(fs::exists(root / "device1" / "analytics.jsonl"))
      << "no collector: the events are in the local file";
  fs::remove_all(root);
}

}  // namespace
