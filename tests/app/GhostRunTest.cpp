// A run proven by the real norrik-server, marked on the leaderboard, and played back as a ghost run when its
// place is tapped.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "tests/server/ServerProcess.h"
#include "tests/support/ScriptRun.h"

namespace {

namespace fs = std::filesystem;

TEST(GhostRun, AVerifiedPlaceIsMarkedAndATapPlaysItsRunThenTheBoardComesBack) {
  char tmpl[] = "/tmp/norrik-ghost-run-XXXXXX";
  const fs::path root = mkdtemp(tmpl);
  srvtest::ServerProcess server({"--listen", "127.0.0.1:0", "--store", (root / "server.sqlite3").string(),
                                 "--log", (root / "server.log").string(), "--address-rate", "1000"});
  ASSERT_NE(server.port(), 0) << server.startError();
  app::GameSession::Config c;
  c.echoLog = false;
  c.seed = 3;
  c.dataDir = (root / "game").string();
  c.gameServicesUrl = "http://127.0.0.1:" + std::to_string(server.port());
  app::GameSession session(c);

  // One run played through the pointer and keys (as a player would, so its replay holds every input), then
  // left to crash: the score goes to the server with the best run's replay.
  ASSERT_TRUE(session.StepUntilScene("Game", 11.0f));
  app::Autoplay bot(session.engine());
  for (int i = 0; i < 20 * 60; ++i) {
    bot.BeforeFrame();
    session.StepFixed();
  }
  const auto ran =
      RunScript(session, "wait 8\nwait 4\nwaitweb\nwait 0.5\nwaitweb\nwait 0.5\nwaitweb\ndump\n");
  ASSERT_EQ(ran.size(), 1u);
  const auto& services = ran[0]["services"];
  ASSERT_TRUE(services["lastLeaderboardScore"].is_number()) << services.dump();
  EXPECT_EQ(services["pendingReports"], 0);
  const int64_t score = services["lastLeaderboardScore"];
  const std::string mark = ran[0]["settings"]["language"] == "RO" ? "VERIFICAT" : "VERIFIED";

  const auto board = RunScript(session,
                               "wait 16\ntap MenuButton\nwait 1\ntap LeaderboardButton\nwaitweb\nwait 0.1\n"
                               "waitweb\ndump\ntap Row0\nwaitweb\nwait 0.1\nwaitweb\nwait 1\ndump\n");
  ASSERT_EQ(board.size(), 2u);
  const auto rows = board[0]["services"]["screen"]["rows"];
  ASSERT_EQ(rows.size(), 1u) << rows.dump();
  EXPECT_NE(rows[0].get<std::string>().find(mark), std::string::npos) << rows.dump();
  EXPECT_NE(rows[0].get<std::string>().find(std::to_string(score) + " m"), std::string::npos) << rows.dump();
  EXPECT_TRUE(board[0]["ghost"].is_null());

  // The tap fetched the place's replay and its run plays in place of the game, the board gone meanwhile.
  const auto& ghost = board[1]["ghost"];
  ASSERT_TRUE(ghost.is_object()) << board[1]["services"]["screen"].dump();
  EXPECT_GT(ghost["played"].get<int>(), 0);
  EXPECT_GT(ghost["steps"].get<int>(), ghost["played"].get<int>());
  EXPECT_TRUE(board[1]["services"]["screen"].is_null());

  // At its end (and a moment on its last picture) the board is back.
  const double left = (ghost["steps"].get<double>() - ghost["played"].get<double>()) / 60.0 + 2.5;
  const auto back =
      RunScript(session, "wait " + std::to_string(left) + "\nwaitweb\nwait 0.1\nwaitweb\ndump\n");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_TRUE(back[0]["ghost"].is_null());
  EXPECT_EQ(back[0]["services"]["screen"]["title"], "LEADERBOARD");
  fs::remove_all(root);
}

}  // namespace
