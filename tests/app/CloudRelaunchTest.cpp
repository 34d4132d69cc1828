#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameSession.h"
#include "app/ScriptDriver.h"
#include "tests/support/ScriptRun.h"

namespace fs = std::filesystem;

namespace {

// One launch on `dataDir` with the cloud folder `cloud`, running `script`; the last dump.
nlohmann::json Launch(const fs::path& dataDir, const fs::path& cloud, const std::string& script) {
  const std::vector<nlohmann::json> lines = LaunchWithCloud(dataDir.string(), cloud.string(), script);
  return lines.empty() ? nlohmann::json() : lines.back();
}

// Progress made on one device comes back on a fresh one that shares the cloud folder.
TEST(CloudRelaunch, AFreshDataFolderGetsTheProgressBackFromTheCloud) {
  char tmpl[] = "/tmp/norrik-relaunch-XXXXXX";
  const fs::path root = mkdtemp(tmpl);
  const fs::path cloud = root / "cloud";
  const nlohmann::json first = Launch(root / "phone", cloud,
                                      "wait 1.5\nsetpref gem int 250\nsetpref GoldCar int 1\n"
                                      "tap PlayButton\nwait 25\ndump\n");
  ASSERT_EQ(first["panel"], "death");
  const nlohmann::json& s = first["services"];
  EXPECT_TRUE(s["signedIn"]);
  ASSERT_TRUE(s["savedGame"].is_string());
  const nlohmann::json record = nlohmann::json::parse(s["savedGame"].get<std::string>());
  EXPECT_EQ(record["gems"], 250);
  EXPECT_EQ(record["metric"], first["prefs"]["metric"]);
  EXPECT_EQ(s["achievementsReported"].size(), 2u);  // 250 followers: 100 and 200
  EXPECT_EQ(s["lastLeaderboardScore"], std::lround(first["prefs"]["metric"].get<double>()));

  const nlohmann::json second = Launch(root / "tablet", cloud, "wait 7\ndump\n");
  EXPECT_EQ(second["prefs"]["gem"], 250);
  EXPECT_EQ(second["prefs"]["metric"], first["prefs"]["metric"]);
  EXPECT_EQ(second["prefs"].value("GoldCar", 0), 1);
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
