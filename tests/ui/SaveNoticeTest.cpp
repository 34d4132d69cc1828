#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "app/GameSession.h"
#include "app/ScriptDriver.h"

namespace {

namespace fs = std::filesystem;

// The menu's notice follows the store: shown while progress only reaches memory, gone once it is written.
TEST(SaveNoticeTest, MenuShowsItWhileProgressCannotBeWrittenAndHidesItOnceSaved) {
  std::string root = (fs::temp_directory_path() / "norrik-notice-XXXXXX").string();
  ASSERT_NE(mkdtemp(root.data()), nullptr);
  // Removed after the session has closed: its last writes (the analytics file) would make the folder again.
  struct RemoveOnExit {
    std::string path;
    ~RemoveOnExit() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } cleanup{root};
  const std::string blocker = root + "/blocker";
  std::ofstream(blocker) << "a file where the data folder should be";

  app::GameSession::Config c;
  c.seed = 4;
  c.echoLog = false;
  c.dataDir = blocker + "/norrik";
  app::GameSession session(c);
  session.StepUntilScene("Game", 11.0f);  // past the loading scene
  std::ostringstream out, err;
  app::ScriptDriver driver(session, out, err);
  auto dump = [&] {
    out.str("");
    std::string error;
    EXPECT_TRUE(driver.Execute("dump", error)) << error;
    return nlohmann::json::parse(out.str());
  };
  auto run = [&](const std::string& line) {
    std::string error;
    ASSERT_TRUE(driver.Execute(line, error)) << line << ": " << error;
  };

  run("frames 2");
  nlohmann::json d = dump();
  EXPECT_EQ(d["panel"], "menu");
  EXPECT_FALSE(d["saving"].get<bool>());
  ASSERT_NE(session.world().Find("SaveNotice"), nullptr);
  ASSERT_FALSE(d["log"].empty());
  EXPECT_NE(d["log"][0].get<std::string>().find("could not be created"), std::string::npos) << d["log"];

  // Progress earned meanwhile stays in memory.
  run("setpref coin int 9");
  run("frames 1");
  EXPECT_FALSE(dump()["saving"].get<bool>());

  // The way to the folder clears. With no new write, the store tries again on its own once its retry
  // interval has passed (real time, so a broken disk is not hammered every frame) and the notice goes.
  fs::remove(blocker);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  run("frames 1");
  d = dump();
  EXPECT_TRUE(d["saving"].get<bool>());
  EXPECT_EQ(session.world().Find("SaveNotice"), nullptr);
  EXPECT_TRUE(fs::exists(blocker + "/norrik/prefs.sqlite3"));
}

}  // namespace
