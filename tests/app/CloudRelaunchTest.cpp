#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

// A cloud folder holding pipes and links under the game's names: a whole run with its death, its
// achievements and its score goes by, the game closes (nothing waits on a pipe), and no link is written
// through.
TEST(CloudRelaunch, PipesAndLinksInTheCloudFolderNeitherHangTheGameNorAreWrittenThrough) {
  char tmpl[] = "/tmp/norrik-hostile-XXXXXX";
  const fs::path root = mkdtemp(tmpl);
  const fs::path cloud = root / "cloud", outside = root / "passwd";
  fs::create_directories(cloud);
  { std::ofstream(outside) << "root:x:0:0"; }
  ASSERT_EQ(mkfifo((cloud / "items2.sav").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((cloud / "leaderboard.json").c_str(), 0644), 0);
  fs::create_symlink(outside, cloud / "achievements.json");
  fs::create_symlink(outside, cloud / "items2.sav.tmp");
  fs::create_symlink(outside, cloud / "leaderboard.json.tmp");
  fs::create_symlink(outside, cloud / "achievements.json.tmp");
  const nlohmann::json last =
      Launch(root / "data", cloud, "wait 1.5\nsetpref gem int 250\ntap PlayButton\nwait 25\ndump\n");
  ASSERT_EQ(last["panel"], "death");
  std::string log;
  for (const auto& line : last["log"]) log += line.get<std::string>() + "\n";
  EXPECT_NE(log.find("items2.sav is a FIFO; not read"), std::string::npos) << log;
  std::ifstream in(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "root:x:0:0");
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
