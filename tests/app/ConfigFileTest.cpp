/*
 * Feeds small TOML texts to app::ParseConfig and checks what comes back: the bool result, the
 * filled ConfigFile and the error text. One test covers accepted values, one walks a table of
 * rejected texts, and one probes the nesting and size limits from both sides. Many expectations
 * compare message wording, so rewording an error or warning in the parser means changing the
 * strings here too.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/ConfigFile.h"

namespace {

using app::ConfigFile;

// The numbers sit on the edges of their ranges: width 16, height 8192, seed 4294967295 and
// duration 600 must be accepted, so an exclusive comparison in the parser would fail here.
// Duration and volume are written as integers although they are compared as floating-point values.
TEST(ConfigFileTest, ReadsEveryValueItKnows) {
  ConfigFile f;
  std::string error;
  ASSERT_TRUE(
      app::ParseConfig("[data]\ndir = \"/tmp/n\"\n[game]\nseed = 4294967295\n"
                       "[window]\nwidth = 16\nheight = 8192\nfullscreen = true\n"
                       "[audio]\nmaster_volume = 1\n[other]\nkept = \"quiet\"\n"
                       "[ads]\nfill = \"fail_to_show\"\nduration = 600\norder = \"ios\"\n"
                       "[analytics]\nendpoint = \"https://c.example.org/t\"\ntoken = \"t\"\n"
                       "[game_services]\nurl = \"https://play.example.org:8443\"\n",
                       "c.toml", f, error))
      << error;
  EXPECT_EQ(f.adFill, "fail_to_show");
  EXPECT_EQ(f.adDuration, 600.0);
  EXPECT_EQ(f.adOrder, "ios");
  EXPECT_EQ(f.analyticsEndpoint, "https://c.example.org/t");
  EXPECT_EQ(f.analyticsToken, "t");
  ASSERT_EQ(f.warnings.size(), 1u);
  // Searching with rfind from position 0 can match only at the start, which makes this a prefix
  // test and leaves the suggested section name open. [other] is the eleventh line of the text
  // above.
  EXPECT_EQ(f.warnings[0].rfind("c.toml (line 11): unknown section [other], left alone; did you mean [", 0),
            0u)
      << f.warnings[0];
  EXPECT_EQ(f.dataDir, "/tmp/n");
  EXPECT_EQ(f.seed, 4294967295u);
  EXPECT_EQ(f.width, 16);
  EXPECT_EQ(f.height, 8192);
  EXPECT_EQ(f.fullscreen, true);
  EXPECT_EQ(f.masterVolume, 1.0f);
  EXPECT_EQ(f.gameServicesUrl, "https://play.example.org:8443");
  ConfigFile local;
  ASSERT_TRUE(app::ParseConfig("[game_services]\nurl = \"http://127.0.0.1:8080\"\n", "c.toml", local, error))
      << error;
  EXPECT_EQ(local.gameServicesUrl, "http://127.0.0.1:8080") << "plain http to this machine";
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
      {"[data]\ndir = 7\n", "data.dir must be a folder path"},
      {"[data]\ndir = \"\"\n", "data.dir must be a folder path"},
      {"[ads]\nduration = nan\n", "ads.duration must be a number of seconds from 0 to 600"},
      {"[ads]\nduration = -1\n", "ads.duration must be"},
      {"[ads]\nfill = \"No_Fill\"\n", "ads.fill must be"},
      {"[analytics]\nendpoint = \"ftp://127.0.0.1/t\"\n", "analytics.endpoint must be an https URL"},
      {"[analytics]\nendpoint = \"http://localhost:9@203.0.113.5/collect\"\n",
       "analytics.endpoint must be an https URL"},
      {"[analytics]\nendpoint = \"https://me:pw@c.example.org/t\"\n", "without a user name or password"},
      {"[time_service]\nurl = \"http://localhost:9@203.0.113.5\"\n",
       "c.toml (line 2): time_service.url must not hold a user name or password"},
      {"ads = 3\n", "c.toml (line 1): [ads] must be a table"},
      {"[audio]\nmaster_volume = 1.5\n", "audio.master_volume must be a number from 0 to 1"},
      {"[audio]\nmaster_volume = nan\n", "audio.master_volume must be"},
      {"window = 3\n", "c.toml (line 1): [window] must be a table"},
      {"[game_services]\nurl = 7\n",
       "c.toml (line 2): game_services.url must be an https URL (http only to this machine)"},
      {"[game_services]\nurl = \"http://play.example.org\"\n", "game_services.url must be an https URL"},
      {"[game_services]\nurl = \"\"\n", "game_services.url must be an https URL"},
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
  // Three levels give k.k.k = 1; the first key is level one, so the loop starts at 1.
  auto dotted = [](int levels) {
    std::string key = "k";
    for (int i = 1; i < levels; ++i) key += ".k";
    return key + " = 1\n";
  };
  // Three levels give k = {k={k=1}}; the comma operator grows both halves in one pass, keeping the
  // braces balanced.
  auto inlineTables = [](int levels) {
    std::string open, close;
    for (int i = 1; i < levels; ++i) open += "{k=", close += "}";
    return "k = " + open + "1" + close + "\n";
  };
  auto arrays = [](int levels) {
    return "k = " + std::string(size_t(levels - 1), '[') + "1" + std::string(size_t(levels - 1), ']') + "\n";
  };
  const int max = ConfigFile::kMaxNesting;
  for (const auto& make :
       {std::function<std::string(int)>(dotted), std::function<std::string(int)>(inlineTables),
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
  // Each run of 200 characters would pass the limit of 32 if it were counted. In the last string,
  // taking the escaped quote for the closing one would expose the dots behind it.
  EXPECT_TRUE(app::ParseConfig("[data]\ndir = \"" + dots + brackets + "\" # " + dots + "\nx = '''\n" +
                                   brackets + "\n'''\ny = \"\\\"" + dots + "\"\n",
                               "c.toml", f, error))
      << error;
  EXPECT_EQ(f.dataDir, dots + brackets);

  std::string text = "# padding\n";
  // Pads to exactly kMaxBytes: the first line takes 10 bytes and the last newline 1, so 65536
  // leaves 65525 hashes. One more newline must then be refused.
  text += std::string(ConfigFile::kMaxBytes - text.size() - 1, '#') + "\n";
  EXPECT_TRUE(app::ParseConfig(text, "c.toml", f, error)) << error;
  EXPECT_FALSE(app::ParseConfig(text + "\n", "c.toml", f, error));
  EXPECT_EQ(error, "c.toml: larger than 65536 bytes");
}

}  // namespace
