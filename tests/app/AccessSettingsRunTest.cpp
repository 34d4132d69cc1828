// The ACCESS settings driven as a player would, through the driver: each is stored when its control is used,
// acts at once, and holds after a relaunch on the same data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/ScriptRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string FreshDataDir() {
  std::string dir = (fs::temp_directory_path() / "norrik-access-XXXXXX").string();
  if (!mkdtemp(dir.data())) return {};
  return dir;
}

std::vector<json> Launch(const std::string& dataDir, const std::string& script) {
  app::GameSession::Config c;
  c.seed = 4;
  c.echoLog = false;
  c.dataDir = dataDir;
  app::GameSession session(c);
  return RunScript(session, script);
}

// A run started and its state dumped, before the case's input.
const char* const kRunThenAct = "tap PlayButton\nwait 1.5\ndump\n";

TEST(AccessSettingsRunTest, EachSettingIsStoredActsAtOnceAndHoldsAfterARelaunch) {
  struct Case {
    const char* name;
    const char* set;  // on the ACCESS page
    const char* key;  // the preference
    json stored;      // its value
    const char* act;  // in a run
    std::function<void(const json& before, const json& after)> acted;
    std::function<void(const json& settings)> shown;  // the snapshot's settings
  };
  auto moved = [](int by) {
    return [by](const json& before, const json& after) {
      EXPECT_EQ(after["runner"]["line"].get<int>(), before["runner"]["line"].get<int>() + by);
    };
  };
  auto key = [](const char* move, const char* name) {
    return [move, name](const json& s) { EXPECT_EQ(s["keys"][move], name); };
  };
  const Case cases[] = {
      {"tap controls", "tap TapControlsToggle\n", "tapControls", 1, "touch left\n", moved(-1),
       [](const json& s) { EXPECT_EQ(s["tapControls"], 1); }},
      {"reduced motion", "tap ReducedMotionToggle\n", "reducedMotion", 1, "swipe right\nwait 1\n",
       [](const json& before, const json& after) {
         EXPECT_EQ(after["runner"]["line"].get<int>(), before["runner"]["line"].get<int>() + 1);
         EXPECT_NEAR(after["camera"]["position"][0].get<double>(), 0.0, 1e-3) << "the camera swayed";
       },
       [](const json& s) { EXPECT_EQ(s["reducedMotion"], 1); }},
      {"larger text", "tap LargerTextToggle\n", "largerText", 1, "", [](const json&, const json&) {},
       [](const json& s) {
         EXPECT_EQ(s["largerText"], 1);
         EXPECT_NEAR(s["textScale"].get<double>(), 1.3, 1e-6);
       }},
      {"left key", "tap KeyLeftButton\nkey J\n", "keyLeft", "J", "key J\n", moved(-1), key("left", "J")},
      {"right key", "tap KeyRightButton\nkey L\n", "keyRight", "L", "key L\n", moved(1), key("right", "L")},
      {"jump key", "tap KeyJumpButton\nkey K\n", "keyJump", "K", "key K\n",
       [](const json&, const json& after) { EXPECT_TRUE(after["runner"]["jumping"].get<bool>()); },
       key("jump", "K")},
      {"slide key", "tap KeySlideButton\nkey 5\n", "keySlide", "5", "key 5\n",
       [](const json&, const json& after) { EXPECT_TRUE(after["runner"]["sliding"].get<bool>()); },
       key("slide", "5")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = FreshDataDir();
    ASSERT_FALSE(dir.empty());
    // Set on the page, then used in a run of the same launch.
    const auto first = Launch(dir, std::string("setpref acceptTerms int 1\nwait 2\ntap SettingsButton\n") +
                                       "tap AccessTab\n" + c.set + "pref " + c.key + "\ndump\n" +
                                       "tap SettingsCloseButton\n" + kRunThenAct + c.act + "dump\n");
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0]["value"], c.stored);
    c.shown(first[1]["settings"]);
    EXPECT_FALSE(first[2]["runner"]["dead"].get<bool>());
    c.acted(first[2], first[3]);
    // After a relaunch: stored, shown and acting from the start.
    const auto again = Launch(dir, std::string("wait 2\ndump\n") + kRunThenAct + c.act + "dump\n");
    ASSERT_EQ(again.size(), 3u);
    c.shown(again[0]["settings"]);
    c.acted(again[1], again[2]);
    fs::remove_all(dir);
  }
}

// Without the setting, a tap on the track does nothing and the camera follows the column; with tap controls on,
// a run is played with taps alone: each zone makes its move, and swipes still work.
TEST(AccessSettingsRunTest, ARunPlayedWithTapsAlone) {
  const std::string dir = FreshDataDir();
  ASSERT_FALSE(dir.empty());
  const auto off = Launch(dir, std::string("setpref acceptTerms int 1\nwait 2\n") + kRunThenAct +
                                   "touch left\nswipe right\nwait 1\ndump\n");
  ASSERT_EQ(off.size(), 2u);
  EXPECT_EQ(off[1]["runner"]["line"].get<int>(), off[0]["runner"]["line"].get<int>() + 1) << "a tap moved";
  EXPECT_GT(std::abs(off[1]["camera"]["position"][0].get<double>()), 0.5) << "the camera should follow";

  const auto on = Launch(dir,
                         "setpref tapControls int 1\nwait 2\ntouch left\n"  // nothing to steer at the menu
                         "tap PlayButton\nwait 1.5\ndump\ntouch left\ndump\ntouch right\ntouch right\ndump\n"
                         "touch up\ndump\nwait 1.2\ntouch down\ndump\nwait 1\nswipe left\ndump\n");
  ASSERT_EQ(on.size(), 6u);
  const int start = on[0]["runner"]["line"].get<int>();
  EXPECT_FALSE(on[0]["runner"]["dead"].get<bool>());
  EXPECT_EQ(on[1]["runner"]["line"].get<int>(), start - 1);
  EXPECT_EQ(on[2]["runner"]["line"].get<int>(), start + 1);
  EXPECT_TRUE(on[3]["runner"]["jumping"].get<bool>());
  EXPECT_TRUE(on[4]["runner"]["sliding"].get<bool>());
  EXPECT_EQ(on[5]["runner"]["line"].get<int>(), start);
  EXPECT_FALSE(on[5]["runner"]["dead"].get<bool>());
  fs::remove_all(dir);
}

}  // namespace
