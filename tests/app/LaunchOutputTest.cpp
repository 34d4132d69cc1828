#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/BuildPaths.h"

namespace {

namespace fs = std::filesystem;

// What a launch of the game wrote: its exit status, standard output and the lines of standard error.
struct Launch {
  int status = -1;
  std::string out;
  std::vector<std::string> err;
};

class LaunchOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("norrik-launch-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // `env` and the arguments are put in front of and after the game; a fresh data folder each time. A
  // game that does not end by itself is stopped after a minute.
  Launch Run(const std::string& env, const std::string& args, const std::string& input = "") {
    fs::remove_all(dir_ / "data");
    const fs::path errFile = dir_ / "stderr";
    std::string cmd = "env " + env + " timeout 60 " + std::string(buildpaths::NorrikBinary()) +
                      " --data-dir " + (dir_ / "data").string() + " " + args + " 2>" + errFile.string();
    if (!input.empty()) {
      std::ofstream(dir_ / "input") << input;
      cmd += " <" + (dir_ / "input").string();
    }
    Launch l;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    while (p && fgets(buf.data(), buf.size(), p)) l.out += buf.data();
    const int status = p ? pclose(p) : -1;
    l.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errFile);
    for (std::string line; std::getline(err, line);) l.err.push_back(line);
    return l;
  }
  static int Count(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const std::string& l : lines) n += l.find(text) != std::string::npos;
    return n;
  }

  fs::path dir_;
};

// Without a display, and no video driver chosen on purpose, the game says so and stops instead of running
// a window nobody sees.
TEST_F(LaunchOutputTest, NoDisplayIsOneMessageAndStatusOne) {
  struct Case {
    const char* what;
    const char* env;
  } cases[] = {
      {"no display named", "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"},
      {"a display that is not there", "-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:397"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Launch l = Run(std::string(c.env) + " SDL_AUDIODRIVER=dummy", "");
    EXPECT_EQ(l.status, 1);
    EXPECT_EQ(Count(l.err, "no display: set DISPLAY, or use --headless"), 1);
    EXPECT_EQ(Count(l.err, "ALSA"), 0);
  }
  const Launch none = Run("-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "");
  EXPECT_EQ(none.err, std::vector<std::string>{"norrik: no display: set DISPLAY, or use --headless"});

  // Chosen on purpose, the offscreen window is what was asked for.
  const Launch chosen = Run("-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy",
                            "--autoplay --seconds 1");
  EXPECT_EQ(chosen.status, 0);
  EXPECT_EQ(Count(chosen.err, "no display"), 0);
}

// The windowed game's launch: the loading scene starts on the session's thread before the window is open,
// and the window loop takes it over from there to the menu. Each mark comes once, in this order.
TEST_F(LaunchOutputTest, TheLoadingSceneStartsBeforeTheWindowIsOpen) {
  const Launch l =
      Run("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy", "--verbose --autoplay --seconds 2 --seed 3");
  ASSERT_EQ(l.status, 0);
  const std::vector<std::string> marks = {"session ready", "loading scene started",
                                          "window and renderer ready", "first frame drawn", "menu drawn"};
  size_t at = 0;
  for (const std::string& line : l.err) {
    if (line.rfind("Startup: ", 0) != 0) continue;
    ASSERT_LT(at, marks.size()) << line;
    EXPECT_NE(line.find("Startup: " + marks[at] + " "), std::string::npos) << line;
    ++at;
  }
  EXPECT_EQ(at, marks.size());
}

// A machine without the sound card its sound library looks for says so in one line and plays on silently.
TEST_F(LaunchOutputTest, AMissingSoundCardIsOneLine) {
  const Launch l =
      Run("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=alsa ALSA_CARD=NoSuchCard", "--autoplay --seconds 1");
  EXPECT_EQ(l.status, 0);
  EXPECT_EQ(Count(l.err, "ALSA lib"), 0);
  EXPECT_EQ(Count(l.err, "Audio: no output device"), 1);
}

// The log's debug lines (the shop's traces here) reach the terminal only with --verbose; the driver's dump
// keeps every line either way, and the fixed texts of outcomes stay on the terminal.
TEST_F(LaunchOutputTest, DebugLinesOnlyWithVerbose) {
  const std::string script =
      "setpref acceptTerms int 1\nwait 2\ntap ShopButton\nwait 1\ntap Deal1\nwait 1\ntap "
      "PreviewCloseButton\nwait 1\n"
      "dump\n";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Also the day the shop last fetched (none yet) and today's day of the month.
  const std::vector<std::string> debug = {"CLICKEDDeal1", "called dis",
                                          "On enable pe shop:", "-1 " + std::to_string(local.tm_mday)};
  for (bool verbose : {false, true}) {
    SCOPED_TRACE(verbose);
    const Launch l =
        Run("SDL_AUDIODRIVER=dummy",
            std::string("--headless --seed 4 --script -") + (verbose ? " --verbose" : ""), script);
    ASSERT_EQ(l.status, 0);
    const auto dump = nlohmann::json::parse(l.out);
    std::vector<std::string> kept = dump["log"];
    for (const std::string& text : debug) {
      EXPECT_EQ(Count(l.err, text) > 0, verbose) << text;
      EXPECT_GT(Count(kept, text), 0) << text;
    }
    EXPECT_EQ(Count(l.err, "Game services: signed in"), 1);
  }
}

}  // namespace
