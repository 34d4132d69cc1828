// Two game processes (the desktop build, each with a data folder of its own) on one real norrik-server:
// names, a run each, the shared leaderboard, and a link code that brings one player's progress to the
// other device. Then the time service and the analytics collector of the same server, from a game session.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/GameSession.h"
#include "tests/server/ServerProcess.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/ScriptRun.h"

namespace {

namespace fs = std::filesystem;

// Runs the game binary on `script`; its JSON lines (dumps), with the exit status checked.
std::vector<nlohmann::json> Play(const fs::path& dataDir, const fs::path& config, const std::string& script,
                                 const fs::path& scriptFile) {
  std::ofstream(scriptFile) << script;
  const std::string cmd = std::string(buildpaths::NorrikBinary()) + " --seed 3 --data-dir " +
                          dataDir.string() + " --config " + config.string() + " --script " +
                          scriptFile.string() + " 2>" + scriptFile.string() + ".log";
  std::vector<nlohmann::json> lines;
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 65536> buf{};
  while (p && fgets(buf.data(), buf.size(), p)) out += buf.data();
  const int status = p ? pclose(p) : -1;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see " << scriptFile.string() << ".log";
  std::istringstream s(out);
  for (std::string l; std::getline(s, l);)
    if (!l.empty() && l[0] == '{') lines.push_back(nlohmann::json::parse(l, nullptr, false));
  return lines;
}

// Launch, accept the terms, and set the display name on the keypad (typed as keys).
std::string Start(const std::string& name) {
  std::string s =
      "waitweb\nwait 2\nwaitweb\ntap AcceptTermsButton\ntap SettingsButton\ntap AccountTab\nwaitweb\n"
      "tap AccountNameButton\n";
  for (char c : name) s += std::string("key ") + c + "\n";
  return s + "tap EntryOkButton\nwaitweb\nwait 0.1\ntap SettingsCloseButton\n";
}

// One run that ends on an obstacle, then the merge and the reports 3.5 s after the death, then the menu.
std::string OneRun(int gems, const char* best) {
  return "setpref gem int " + std::to_string(gems) + "\nsetpref metric float " + best +
         "\ntap PlayButton\nwait 9\nwait 4\nwaitweb\nwait 0.5\nwaitweb\nwait 0.5\nwaitweb\nwait "
         "0.5\nwaitweb\n";
}

TEST(TwoDevicesOnServer, ProgressMovesWithALinkCodeAndBothPlayersShareTheLeaderboard) {
  char tmpl[] = "/tmp/norrik-two-devices-XXXXXX";
  const fs::path root = mkdtemp(tmpl);
  srvtest::ServerProcess server({"--listen", "127.0.0.1:0", "--store", (root / "server.sqlite3").string(),
                                 "--log", "off", "--analytics-token", "project-token", "--address-rate",
                                 "1000"});
  ASSERT_NE(server.port(), 0) << server.startError();
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port());
  const fs::path config = root / "game.toml";
  std::ofstream(config) << "[game_services]\nurl = \"" << url << "\"\n[time_service]\nurl = \"" << url
                        << "\"\n";

  // The phone: ANA runs, her best and her followers reach the server, and she asks for a link code.
  const auto phone = Play(root / "phone", config,
                          Start("ANA") + OneRun(4000, "1234.4") + "dump\n" +
                              "wait 16\ntap MenuButton\nwait 1\ntap SettingsButton\ntap AccountTab\n"
                              "tap AccountShowCodeButton\nwaitweb\nwait 0.1\ndump\n",
                          root / "phone.script");
  ASSERT_EQ(phone.size(), 2u);
  EXPECT_EQ(phone[0]["services"]["account"]["name"], "ANA");
  EXPECT_EQ(phone[0]["services"]["lastLeaderboardScore"], 1234);
  EXPECT_EQ(phone[0]["services"]["pendingReports"], 0);
  EXPECT_EQ(phone[0]["services"]["achievementsReported"].size(), 6u) << "100 to 1 000 followers";
  const std::string code = phone[1]["services"]["account"]["linkCode"];
  ASSERT_EQ(code.size(), 8u);

  // The desktop: BO runs a shorter best; the board ranks both by name. Then the phone's code moves this
  // device to ANA's account, and her progress comes with it.
  std::string typed;
  for (char c : code) typed += std::string("key ") + c + "\n";
  const auto desktop =
      Play(root / "desktop", config,
           Start("BO") + OneRun(7, "321.6") + "wait 16\ntap MenuButton\nwait 1\n" +
               "tap LeaderboardButton\nwaitweb\nwait 0.1\nwaitweb\ndump\ntap OverlayCloseButton\n" +
               "tap SettingsButton\ntap AccountTab\ntap AccountEnterCodeButton\n" + typed +
               "tap EntryOkButton\nwaitweb\nwait 0.5\nwaitweb\nwait 0.5\nwaitweb\nwait 0.5\nwaitweb\n"
               "dump\ntap SettingsCloseButton\ntap LeaderboardButton\nwaitweb\nwait 0.1\nwaitweb\ndump\n",
           root / "desktop.script");
  ASSERT_EQ(desktop.size(), 3u);
  EXPECT_EQ(desktop[0]["services"]["screen"]["rows"],
            (nlohmann::json{"#1   ANA   1,234 m", "#2   BO   322 m   < YOU"}));
  EXPECT_EQ(desktop[0]["services"]["screen"]["summary"], "You are #2");
  const auto& linked = desktop[1];
  EXPECT_EQ(linked["settings"]["account"]["message"], "Linked: this device plays as ANA");
  EXPECT_EQ(linked["services"]["account"]["id"], phone[1]["services"]["account"]["id"]);
  EXPECT_EQ(linked["prefs"]["gem"], phone[1]["prefs"]["gem"]) << "the phone's followers restored here";
  EXPECT_EQ(linked["prefs"]["metric"], phone[1]["prefs"]["metric"])
      << "the phone's best distance restored here";
  EXPECT_EQ(desktop[2]["services"]["screen"]["rows"],
            (nlohmann::json{"#1   ANA   1,234 m   < YOU", "#2   BO   322 m"}));

  // The shop's day and the analytics uploader's batches come from and go to the same server.
  app::GameSession::Config c;
  c.echoLog = false;
  c.dataDir = (root / "tablet").string();
  c.gameServicesUrl = url;
  c.timeServiceUrl = url;
  c.analyticsEndpoint = url + "/v1/analytics";
  c.analyticsToken = "project-token";
  app::GameSession session(c);
  const auto shop = RunScript(
      session, "waitweb\nwait 2\nwaitweb\ntap AcceptTermsButton\ntap ShopButton\nwait 0.2\nwaitweb\ndump\n");
  ASSERT_EQ(shop.size(), 1u);
  EXPECT_NE(shop[0]["webTime"]["day"], -1) << "the day of the shop's deals came from the game's server";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (session.world().GetService<eng::Analytics>()->sentCount() == 0 &&
         std::chrono::steady_clock::now() < deadline)
    RunScript(session, "wait 0.2\n");  // the answers reach the game on its frames
  EXPECT_GE(session.world().GetService<eng::Analytics>()->sentCount(), 1u)
      << "\"Time API Succes\" reached the collector";
  fs::remove_all(root);
}

}  // namespace
