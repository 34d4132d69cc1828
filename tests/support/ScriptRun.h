#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "app/ScriptDriver.h"

// Runs a driver script on a session as `norrik --script` would; the script must succeed. Returns the JSON
// lines it printed (its dumps and prefs), in order.
inline std::vector<nlohmann::json> RunScript(app::GameSession& session, const std::string& script) {
  std::ostringstream out, err;
  app::ScriptDriver driver(session, out, err);
  std::istringstream in(script);
  EXPECT_EQ(driver.Run(in, "script"), 0) << err.str();
  std::vector<nlohmann::json> lines;
  std::istringstream s(out.str());
  for (std::string l; std::getline(s, l);) lines.push_back(nlohmann::json::parse(l));
  return lines;
}

// One launch on `dataDir` whose cloud folder is `cloud`, running `script`.
inline std::vector<nlohmann::json> LaunchWithCloud(const std::string& dataDir, const std::string& cloud,
                                                   const std::string& script) {
  app::GameSession::Config c;
  c.seed = 3;
  c.echoLog = false;
  c.dataDir = dataDir;
  c.cloudFolder = cloud;
  app::GameSession session(c);
  return RunScript(session, script);
}

// A session past its loading scene, played line by line through the scripted driver as a player would.
class DriverFixture : public ::testing::Test {
 protected:
  // A fresh session with `config` (the old one closed first), stepped until the game scene is in.
  void Launch(const app::GameSession::Config& config) {
    driver.reset();
    session.reset();
    session = std::make_unique<app::GameSession>(config);
    ASSERT_TRUE(session->StepUntilScene("Game", 11.0f));
    driver = std::make_unique<app::ScriptDriver>(*session, out, err);
  }
  void Run(const std::string& line) {
    std::string error;
    ASSERT_TRUE(driver->Execute(line, error)) << line << ": " << error;
  }
  nlohmann::json Dump() {
    out.str("");
    std::string error;
    EXPECT_TRUE(driver->Execute("dump", error)) << error;
    return nlohmann::json::parse(out.str());
  }

  std::ostringstream out, err;
  std::unique_ptr<app::GameSession> session;
  std::unique_ptr<app::ScriptDriver> driver;
};
