/*
 * Plays whole game sessions from driver scripts against a fake game server and checks the JSON
 * snapshots that the scripts' dump lines give back. Launch builds a session on a data folder and a
 * server address, runs one script and drops the session, so each folder under the fixture's root
 * acts as a separate device. The devices have only the fixture's server in common, which is how an
 * account passes from one launch to the next. Where the server fails or cannot be reached, the
 * test keeps its session alive and steps it with StepUntil between scripts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/DesktopPlatform.h"
#include "app/GameSession.h"
#include "game/ui/PopupManager.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/ScriptRun.h"

namespace {

namespace fs = std::filesystem;

// The seed is the same for every session, so two launches differ only in their folder, address and
// script.
app::GameSession::Config Config(const fs::path& dataDir, const std::string& url) {
  app::GameSession::Config c;
  c.seed = 3;
  c.echoLog = false;
  c.dataDir = dataDir.string();
  c.gameServicesUrl = url;
  return c;
}

// The result has one entry for each dump in the script, in script order, so the tests check its
// size before they index it. The session is already destroyed when the caller reads it.
std::vector<nlohmann::json> Launch(const fs::path& dataDir, const std::string& url,
                                   const std::string& script) {
  app::GameSession session(Config(dataDir, url));
  return RunScript(session, script);
}

// Frames, in real time, until `done` holds: retries after a failure wait real seconds, not frames.
template <class Pred>
bool StepUntil(app::GameSession& session, Pred done) {
  // Caps the wait at 20 real seconds: a condition that never comes true gives false, which fails
  // the caller's EXPECT_TRUE instead of hanging the test.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The condition is tested before any stepping, so one that already holds costs no frame.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    session.StepFixed();
    // Lets real time pass between frames. Without the pause the game would race through thousands
    // of frames while a retry was still waiting out its seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Types `text` on the keypad by tapping its keys, as a player on a phone would.
std::string TapKeys(const std::string& text) {
  // One tap line per character: "AB" becomes "tap Key_A" and "tap Key_B", each ended by a newline
  // so that more script can follow.
  std::string s;
  for (char c : text) s += std::string("tap Key_") + c + "\n";
  return s;
}

struct OnlineRun : ::testing::Test {
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so the template has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/norrik-online-run-XXXXXX";
    root = mkdtemp(tmpl);
  }
  // Sessions are locals of the test bodies, so they are gone before their folders are removed and
  // before the server member is destroyed.
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
  FakeGameServer server;
};

// The settings' account page and the services' two screens, driven as a player would, seen in the snapshot.
TEST_F(OnlineRun, AccountPageNamesThePlayerAndALinkCodeMovesTheAccount) {
  // Shared by all three devices: each starts on a new folder, so the terms have to be accepted
  // before the settings can be opened.
  const std::string open =
      "waitweb\nwait 2\nwaitweb\ntap AcceptTermsButton\ntap SettingsButton\ntap AccountTab\nwaitweb\n";
  // The four dumps show the page as opened, the name being typed, the name accepted and the link
  // code. The keys give ANA, then AN after Backspace, then ANA again, so deleting is covered too.
  const auto first = Launch(root / "phone", server.url(),
                            open +
                                "dump\n"
                                "tap AccountNameButton\nkey A\nkey N\nkey A\nkey Backspace\nkey A\ndump\n"
                                "tap EntryOkButton\nwaitweb\nwait 0.1\ndump\n"
                                "tap AccountShowCodeButton\nwaitweb\nwait 0.1\ndump\n");
  ASSERT_EQ(first.size(), 4u);
  const auto& page = first[0]["settings"]["account"];
  EXPECT_EQ(page["shown"], true);
  EXPECT_EQ(page["status"], "Online: your progress follows your account.");
  EXPECT_EQ(page["name"], "Name: (none yet)");
  EXPECT_EQ(first[0]["services"]["account"]["signedIn"], true);
  EXPECT_EQ(first[1]["settings"]["account"]["entry"],
            (nlohmann::json{{"title", "YOUR NAME"}, {"text", "ANA"}}));
  EXPECT_EQ(first[2]["settings"]["account"]["message"], "Your name is now ANA");
  EXPECT_EQ(first[2]["settings"]["account"]["name"], "Name: ANA");
  EXPECT_TRUE(first[2]["settings"]["account"]["entry"].is_null());
  const std::string code = first[3]["services"]["account"]["linkCode"];
  ASSERT_EQ(code.size(), 8u);
  EXPECT_EQ(first[3]["settings"]["account"]["code"], "Code: " + code + "  (10 min)");
  // Kept to compare with the other devices: the desktop must end up with this id, the tablet must
  // not.
  const std::string account = first[3]["services"]["account"]["id"];

  // The other device types the code on the keypad: it plays as ANA from then on.
  const auto second = Launch(root / "desktop", server.url(),
                             open + "tap AccountEnterCodeButton\n" + TapKeys(code) +
                                 "key O\ndump\ntap EntryOkButton\nwaitweb\nwait 0.1\ndump\n");
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0]["settings"]["account"]["entry"]["text"], code)
      << "O is not a code letter: typed, it is left out";
  EXPECT_EQ(second[1]["settings"]["account"]["message"], "Linked: this device plays as ANA");
  EXPECT_EQ(second[1]["services"]["account"]["id"], account);
  const fs::path state = root / "desktop" / app::DesktopPlatform::kServerStateFile;
  ASSERT_TRUE(fs::exists(state));
  // The mask covers all group and other bits, so mode 0600 leaves nothing and passes, while 0640
  // leaves the group's read bit and fails.
  EXPECT_EQ(fs::status(state).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none)
      << "the device id signs in as the account: only this user reads it";

  // The same code a second time is refused.
  const auto third = Launch(
      root / "tablet", server.url(),
      open + "tap AccountEnterCodeButton\n" + TapKeys(code) + "tap EntryOkButton\nwaitweb\nwait 0.1\ndump\n");
  EXPECT_EQ(third.at(0)["settings"]["account"]["message"],
            "That code is not valid any more: ask the other device for a new one");
  EXPECT_NE(third.at(0)["services"]["account"]["id"], account);
}

TEST_F(OnlineRun, ScreensShowAllMilestonesTheBoardAndSayWhenOffline) {
  {
    // The lock lives in its own block, so it is released before Launch starts a session that talks
    // to the server.
    std::lock_guard lock(server.mutex);
    server.names["rival"] = "Rival";
    server.boards["CgkIzO2kuZ4bEAIQHA"]["rival"] = {"rival", 5000, 1};
  }
  const auto online = Launch(root / "phone", server.url(),
                             "waitweb\nwait 2\nwaitweb\ntap AcceptTermsButton\nsetpref gem int 12340\n"
                             "tap MissionsButton\nwaitweb\nwait 0.1\ndump\ntap OverlayCloseButton\n"
                             "tap LeaderboardButton\nwaitweb\nwait 0.1\ndump\n");
  ASSERT_EQ(online.size(), 2u);
  const auto& missions = online[0];
  EXPECT_EQ(missions["services"]["screen"]["title"], "ACHIEVEMENTS");
  EXPECT_EQ(missions["services"]["screen"]["rows"].size(), 27u);
  // The count was set by setpref with no run played, so nothing is unlocked and the next milestone
  // is still the first, at 100, although 12,340 is past it.
  EXPECT_EQ(missions["services"]["screen"]["summary"], "0 of 27 unlocked   next: 12,340 / 100 followers");
  EXPECT_EQ(missions["services"]["screen"]["rows"][16], "100 000 followers   locked   12,340 / 100,000");
  ASSERT_EQ(missions["achievements"].size(), 27u);
  // The same milestone as row 16 above, here as plain numbers instead of formatted text.
  EXPECT_EQ(
      missions["achievements"][16],
      (nlohmann::json{
          {"followers", 100000}, {"title", "100 000 followers"}, {"unlocked", false}, {"progress", 12340}}));
  // This player has posted no distance, so the rival's seeded 5000 is the only row.
  EXPECT_EQ(online[1]["services"]["screen"]["rows"], (nlohmann::json{"#1   Rival   5,000 m"}));
  EXPECT_EQ(online[1]["services"]["screen"]["summary"], "Post a distance to join");

  // Never signed in: the screens are refused with the services' popup, and the game plays on.
  {
    app::GameSession session(Config(root / "plane", "http://127.0.0.1:" + std::to_string(ClosedLocalPort())));
    // Without services to sign in to, the loading scene lasts about ten seconds, so the script
    // waits eleven before it taps the terms button.
    RunScript(session, "wait 11\ntap AcceptTermsButton\ntap LeaderboardButton\n");
    EXPECT_TRUE(StepUntil(session, [&] { return !game::PopupManager::OpenPopups(session.world()).empty(); }));
    const auto never = RunScript(session, "dump\ntap SettingsButton\ntap AccountTab\nwait 0.1\ndump\n");
    ASSERT_EQ(never.size(), 2u);
    EXPECT_EQ(never[0]["scene"], "Game");
    EXPECT_EQ(never[0]["popups"].at(0)["title"], "Oops..");
    EXPECT_EQ(never[1]["settings"]["account"]["status"], "OFFLINE: the game server cannot be reached.");
  }

  // Signed in, then the server goes away: the leaderboard says so.
  app::GameSession session(Config(root / "train", server.url()));
  // Signing in has to finish before the failures start, or this would repeat the case above.
  RunScript(session, "waitweb\nwait 2\nwaitweb\ntap AcceptTermsButton\n");
  // Far more failures than the retries can use up while StepUntil waits.
  server.failNext = 1000000;
  RunScript(session, "tap LeaderboardButton\n");
  // Waits for the loading text to be replaced. The screen is tested first because there may be
  // none yet, and an empty one has no summary to read.
  EXPECT_TRUE(StepUntil(session, [&] {
    auto screen = session.gameServices()->State().screen;
    return screen && screen->summary != "Loading the leaderboard...";
  }));
  const auto gone = RunScript(session, "dump\n");
  EXPECT_EQ(gone.at(0)["services"]["screen"]["summary"],
            "OFFLINE: the leaderboard cannot be reached. Your runs are kept.");
}

}  // namespace
