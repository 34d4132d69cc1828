#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameSession.h"
#include "app/ScriptCommand.h"
#include "app/ScriptDriver.h"
#include "tests/support/BuildPaths.h"

namespace {

struct Ran {
  int status;
  std::string out, err;
};

Ran RunScript(const std::string& script) {
  app::GameSession::Config c;
  c.echoLog = false;
  app::GameSession session(c);
  session.StepUntilScene("Game", 11.0f);  // no game services here: the loading scene waits out its patience
  std::ostringstream out, err;
  app::ScriptDriver driver(session, out, err);
  std::istringstream in(script);
  const int status = driver.Run(in, "test");
  return {status, out.str(), err.str()};
}

std::vector<nlohmann::json> JsonLines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  std::istringstream s(out);
  for (std::string l; std::getline(s, l);) lines.push_back(nlohmann::json::parse(l));
  return lines;
}

// Runs a shell command; its exit status and standard output.
std::pair<int, std::string> Shell(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  std::array<char, 4096> buf{};
  while (p && fgets(buf.data(), buf.size(), p)) out += buf.data();
  const int status = p ? pclose(p) : -1;
  return {WEXITSTATUS(status), out};
}

TEST(ScriptDriverTest, RejectsBadLinesNamingTheLine) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"frames 1\nfly away\n", "test:2: unknown command 'fly'"},
      {"wait soon\n", "test:1: wait: not a number of seconds"},
      {"frames -3\n", "test:1: frames: not a frame count"},
      {"# comment only\n\ntap NoSuchButton\n",
       "test:3: tap: no active, interactable button named 'NoSuchButton'"},
      {"swipe sideways\n", "test:1: swipe: direction must be"},
      {"touch middle\n", "test:1: touch: zone must be left, right, up or down, not 'middle'"},
      {"touch\n", "test:1: usage: touch left|right|up|down"},
      {"setpref coin number 3\n", "test:1: setpref: type must be int, float or string"},
      {"setpref coin int 3.5\n", "test:1: setpref: not an int"},
      {"dump now\n", "test:1: usage: dump"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const Ran r = RunScript(c.script);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// A refused line of any length is quoted by at most 200 of its bytes (cut at a character), with its length.
TEST(ScriptDriverTest, RefusedLinesQuoteAtMostTwoHundredBytes) {
  const std::string huge = "\xC8\x99" + std::string(5 * 1024 * 1024, 'x');  // a two-byte character first
  const std::string lines[] = {huge,
                               "wait " + huge,
                               "frames " + huge,
                               "tap " + huge,
                               "swipe " + huge,
                               "key " + huge,
                               "setpref k " + huge + " 1",
                               "setpref k int " + huge,
                               "setpref k float " + huge};
  const size_t length = huge.size();
  for (const std::string& line : lines) {
    SCOPED_TRACE(line.substr(0, 20));
    const Ran r = RunScript(line + "\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_LT(r.err.size(), 400u) << r.err.substr(0, 400);
    EXPECT_NE(r.err.find("\xC8\x99xxx"), std::string::npos) << r.err.substr(0, 400);
    EXPECT_NE(r.err.find("... (" + std::to_string(length) + " bytes)"), std::string::npos)
        << r.err.substr(0, 400);
  }
  // Cut back to a character's start, never inside one.
  EXPECT_EQ(app::Excerpt(std::string(199, 'a') + "\xC8\x99" + "b"),
            std::string(199, 'a') + "... (202 bytes)");
  EXPECT_EQ(app::Excerpt(std::string(200, 'a')), std::string(200, 'a'));
}

TEST(ScriptDriverTest, PrefsCommandsAndSnapshot) {
  const Ran r = RunScript(
      "setpref coin int 12   # a comment\n"
      "setpref metric float 120.5\n"
      "setpref configuration string {\"a\": 1}\n"
      "pref coin\n"
      "delpref coin\n"
      "pref coin\n"
      "wait 1\n"
      "dump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = JsonLines(r.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["value"], 12);
  EXPECT_TRUE(lines[1]["value"].is_null());
  const auto& snap = lines[2];
  for (const char* key :
       {"frame", "time", "unscaledTime", "timeScale", "scene", "panel", "speed", "lastSpeed", "prefs", "log"})
    EXPECT_TRUE(snap.contains(key)) << key;
  EXPECT_EQ(snap["scene"], "Game");
  EXPECT_EQ(snap["frame"], 661);  // the first frame, 10 s of loading scene (no game services here), 60 frames
  EXPECT_EQ(snap["prefs"]["auto"], 0);
  EXPECT_EQ(snap["prefs"]["metric"], 120.5);
  EXPECT_EQ(snap["prefs"]["configuration"], "{\"a\": 1}");
  EXPECT_EQ(snap["prefs"]["coin"], 0) << "the runner's start creates absent counters with 0";
}

// Bytes that are not UTF-8 in the store or the log print as U+FFFD; a script line of them stops the script.
TEST(ScriptDriverTest, BadBytesNeverStopTheOutput) {
  app::GameSession::Config c;
  c.echoLog = false;
  app::GameSession session(c);
  session.prefs().SetString("configuration", "{\"hat\":\"\xff\xfe\"}");
  session.prefs().SetInt("skin\xc3", 1);
  session.world().log.Info("Locker: could not read \xed\xa0\x80");
  std::ostringstream out, err;
  app::ScriptDriver driver(session, out, err);
  std::istringstream in("pref configuration\ndump\nsetpref name string \xc3\x28\ndump\n");
  EXPECT_EQ(driver.Run(in, "bad"), 2);
  EXPECT_EQ(err.str(), "bad:3: the line is not valid UTF-8 text\n");
  const auto lines = JsonLines(out.str());
  ASSERT_EQ(lines.size(), 2u) << "the script stops at the bad line";
  EXPECT_EQ(lines[0]["value"], "{\"hat\":\"\xef\xbf\xbd\xef\xbf\xbd\"}");
  EXPECT_EQ(lines[1]["prefs"]["skin\xef\xbf\xbd"], 1);
  const std::string logLine = lines[1]["log"].back();
  EXPECT_EQ(logLine.rfind("Locker: could not read \xef\xbf\xbd", 0), 0u) << logLine;
  EXPECT_FALSE(session.prefs().HasKey("name"));
}

// The real binary: preferences written by one launch are read by the next.
TEST(ScriptDriverTest, BinaryKeepsPrefsAcrossLaunches) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("norrik-driver-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  auto run = [&](const std::string& script) {
    return Shell("printf '" + script + "' | " + std::string(buildpaths::NorrikBinary()) +
                 " --headless --seed 3 --data-dir " + dir.string() + " --script - 2>/dev/null");
  };
  auto [s1, o1] = run("setpref coin int 41\\nsetpref auto int 1\\n");
  ASSERT_EQ(s1, 0);
  auto [s2, o2] = run("pref coin\\npref auto\\n");
  ASSERT_EQ(s2, 0);
  const auto lines = JsonLines(o2);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["value"], 41);
  EXPECT_EQ(lines[1]["value"], 0) << "every launch begins with auto = 0";
  auto [s3, o3] = run("tap Nothing\\n");
  EXPECT_EQ(s3, 2);
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {
// The window loop itself (renderer, audio, input polling) with the offscreen video driver.
TEST(WindowModeTest, AutoplayInTheWindowEndsAfterItsSecondsWithAReport) {
  const std::string dir =
      std::filesystem::temp_directory_path() / ("norrik-window-" + std::to_string(::getpid()));
  // Twelve seconds: the loading scene, the terms and the countdown come first, and on a loaded machine
  // the loop's frames are long enough that the game's clamped time falls well behind the clock.
  const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                          std::string(buildpaths::NorrikBinary()) +
                          " --autoplay --seconds 12 --seed 5 --data-dir " + dir + " 2>/dev/null";
  const auto [status, out] = Shell(cmd);
  std::filesystem::remove_all(dir);
  ASSERT_EQ(status, 0) << out;
  const auto report = nlohmann::json::parse(out);
  EXPECT_EQ(report["runs"], 1) << "the bot starts a run from the menu";
  EXPECT_GT(report["bestDistance"].get<double>(), 0.0);
}
}  // namespace
