#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/ConfigFile.h"
#include "app/Options.h"

namespace {

using app::ConfigFile;

TEST(ConfigFileTest, ReadsEveryValueItKnows) {
  ConfigFile f;
  std::string error;
  ASSERT_TRUE(app::ParseConfig("[data]\ndir = \"/tmp/n\"\n[game]\nseed = 4294967295\n"
                               "[window]\nwidth = 16\nheight = 8192\nfullscreen = true\n"
                               "[audio]\nmaster_volume = 1\n[other]\nkept = \"quiet\"\n",
                               "c.toml", f, error))
      << error;
  EXPECT_EQ(f.dataDir, "/tmp/n");
  EXPECT_EQ(f.seed, 4294967295u);
  EXPECT_EQ(f.width, 16);
  EXPECT_EQ(f.height, 8192);
  EXPECT_EQ(f.fullscreen, true);
  EXPECT_EQ(f.masterVolume, 1.0f);
}

TEST(ConfigFileTest, WrongTypesAndRangesAreReportedWithTheirLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"[window]\nwidth = 0\n", "c.toml (line 2): window.width must be an integer from 16 to 8192"},
      {"[window]\nwidth = 15\n", "window.width must be an integer from 16 to 8192"},
      {"[window]\nheight = 8193\n", "window.height must be an integer from 16 to 8192"},
      {"[window]\nheight = -540\n", "window.height must be"},
      {"[window]\nwidth = 9223372036854775807\n", "window.width must be"},
      {"[window]\nwidth = \"540\"\n", "window.width must be"},
      {"[window]\nwidth = 540.0\n", "window.width must be"},
      {"[window]\nfullscreen = 1\n", "window.fullscreen must be true or false"},
      {"[game]\nseed = -1\n", "game.seed must be an integer from 0 to 4294967295"},
      {"[game]\nseed = 4294967296\n", "game.seed must be"},
      {"[game]\nseed = \"4\"\n", "game.seed must be"},
      {"[data]\ndir = 7\n", "data.dir must be a string"},
      {"[audio]\nmaster_volume = 1.5\n", "audio.master_volume must be a number from 0 to 1"},
      {"[audio]\nmaster_volume = nan\n", "audio.master_volume must be"},
      {"window = 3\n", "c.toml (line 1): [window] must be a table"},
      {"[window]\nwidth = 9223372036854775808\n", "c.toml: "},  // past int64: the parser's own message
      {"[window\n", "c.toml: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigFile f;
    std::string error;
    EXPECT_FALSE(app::ParseConfig(c.text, "c.toml", f, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// The parser recurses per level: deep nesting is refused before it, at the bound and past it.
TEST(ConfigFileTest, NestingAndSizeAreBoundedBeforeParsing) {
  auto dotted = [](int levels) {
    std::string key = "k";
    for (int i = 1; i < levels; ++i) key += ".k";
    return key + " = 1\n";
  };
  auto inlineTables = [](int levels) {
    std::string open, close;
    for (int i = 1; i < levels; ++i) open += "{k=", close += "}";
    return "k = " + open + "1" + close + "\n";
  };
  auto arrays = [](int levels) {
    return "k = " + std::string(size_t(levels - 1), '[') + "1" + std::string(size_t(levels - 1), ']') + "\n";
  };
  const int max = ConfigFile::kMaxNesting;
  for (const auto& make : {std::function<std::string(int)>(dotted), std::function<std::string(int)>(inlineTables),
                           std::function<std::string(int)>(arrays)}) {
    ConfigFile f;
    std::string error;
    EXPECT_TRUE(app::ParseConfig(make(max), "c.toml", f, error)) << error;
    EXPECT_FALSE(app::ParseConfig(make(max + 1), "c.toml", f, error)) << make(max + 1);
    EXPECT_EQ(error, "c.toml: nested deeper than 32 levels");
    EXPECT_FALSE(app::ParseConfig(make(50000), "c.toml", f, error));
  }
  // Dots and brackets inside strings and comments are not nesting.
  ConfigFile f;
  std::string error;
  const std::string dots(200, '.'), brackets(200, '[');
  EXPECT_TRUE(app::ParseConfig("[data]\ndir = \"" + dots + brackets + "\" # " + dots + "\nx = '''\n" + brackets +
                                   "\n'''\ny = \"\\\"" + dots + "\"\n",
                               "c.toml", f, error))
      << error;
  EXPECT_EQ(f.dataDir, dots + brackets);

  std::string text = "# padding\n";
  text += std::string(ConfigFile::kMaxBytes - text.size() - 1, '#') + "\n";
  EXPECT_TRUE(app::ParseConfig(text, "c.toml", f, error)) << error;
  EXPECT_FALSE(app::ParseConfig(text + "\n", "c.toml", f, error));
  EXPECT_EQ(error, "c.toml: larger than 65536 bytes");
}

// Runs the real binary; its exit status and standard error.
std::pair<int, std::string> Launch(const std::string& args) {
  const std::string cmd = NORRIK_BINARY " " + args + " 2>&1 >/dev/null";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  std::array<char, 4096> buf{};
  while (p && fgets(buf.data(), buf.size(), p)) out += buf.data();
  const int status = p ? pclose(p) : -1;
  return {WEXITSTATUS(status), out};
}

// Every usage fault of the command line or the config file exits with status 2 and says why; nothing starts.
TEST(OptionsTest, UsageFaultsExitWithStatusTwo) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("norrik-options-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto config = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  };
  struct Case {
    std::string args;
    const char* message;
  };
  const Case cases[] = {
      {"--nope", "--nope"},
      {"--seconds", "--seconds"},
      {"--seconds nan", "--seconds: must be a number of seconds above 0 and at most 86400"},
      {"--seconds inf", "--seconds: must be"},
      {"--seconds 1e20", "--seconds: must be"},
      {"--seconds 86400.01", "--seconds: must be"},
      {"--seconds 0", "--seconds: must be"},
      {"--seconds -1", "--seconds"},
      {"--seed -1", "--seed"},
      {"--seed 4294967296", "--seed"},
      {"--size 0x960", "--size wants WxH, each from 16 to 8192"},
      {"--size 540x8193", "--size wants"},
      {"--size 9223372036854775808x960", "--size wants"},
      {"--size 540x960x", "--size wants"},
      {"--config " + (dir / "absent.toml").string(), "--config"},
      {"--config " + config("size.toml", "[window]\nwidth = 0\n"), "window.width must be an integer from 16 to 8192"},
      {"--config " + config("type.toml", "[game]\nseed = \"x\"\n"), "game.seed must be"},
      {"--config " + config("deep.toml", std::string(50000, '[') + "\n"), "nested deeper than 32 levels"},
      {"--script - --autoplay", "cannot be combined"},
      {"--replay r.nrpl --autoplay", "--replay cannot be combined"},
      {"--replay r.nrpl --script -", "--replay cannot be combined"},
      {"--replay", "--replay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const auto [status, err] = Launch("--headless " + c.args);
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  EXPECT_EQ(Launch("--help").first, 0);
  fs::remove_all(dir);
}

// Each bound itself is a valid value.
TEST(OptionsTest, BoundsThemselvesAreAccepted) {
  const char* argv[] = {"norrik", "--seconds", "86400", "--size", "16x8192", "--seed", "4294967295"};
  app::Options o;
  EXPECT_EQ(app::ParseOptions(int(std::size(argv)), const_cast<char**>(argv), o), std::nullopt);
  EXPECT_EQ(o.seconds, 86400.0f);
  EXPECT_EQ(o.width, 16);
  EXPECT_EQ(o.height, 8192);
  EXPECT_EQ(o.seed, 4294967295u);
}

}  // namespace
