#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameSession.h"
#include "app/ScriptDriver.h"

namespace fs = std::filesystem;

namespace {

// One launch on `dataDir` with the cloud folder `cloud`, running `script`; the last dump.
nlohmann::json Launch(const fs::path& dataDir, const fs::path& cloud, const std::string& script) {
  app::GameSession::Config c;
  c.seed = 3;
  c.echoLog = false;
  c.dataDir = dataDir.string();
  c.cloudFolder = cloud.string();
  app::GameSession session(c);
  std::ostringstream out, err;
  app::ScriptDriver driver(session, out, err);
  std::istringstream in(script);
  EXPECT_EQ(driver.Run(in, "launch"), 0) << err.str();
  std::istringstream lines(out.str());
  nlohmann::json last;
  for (std::string l; std::getline(lines, l);) last = nlohmann::json::parse(l);
  return last;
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
