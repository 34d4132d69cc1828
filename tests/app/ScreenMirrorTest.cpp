// The page's screen-reader layer as the game describes it: the buttons a finger could press now, labelled,
// pressed as a tap would press them, and an announcement for every change of panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/ScreenMirror.h"
#include "tests/support/GameFixture.h"

namespace {

class ScreenMirrorTest : public GameFixture {
 protected:
  void SetUp() override {
    prefs = eng::MakeMemoryStore();
    prefs->SetInt("acceptTerms", 1);
    GameFixture::SetUp();
    Frames(3);
  }
  // name -> label of the buttons mirrored now
  std::map<std::string, std::string> Buttons(const nlohmann::ordered_json& d) {
    std::map<std::string, std::string> out;
    for (const auto& b : d["buttons"]) out[b["name"].get<std::string>()] = b["label"].get<std::string>();
    return out;
  }
  app::ScreenMirror& Mirror() {
    if (!mirror) mirror = std::make_unique<app::ScreenMirror>(*engine);
    return *mirror;
  }
  std::unique_ptr<app::ScreenMirror> mirror;
};

TEST_F(ScreenMirrorTest, OnlyTheButtonsAFingerCouldPressAreMirroredEachWithItsLabel) {
  auto menu = Mirror().Describe();
  EXPECT_EQ(menu["panel"], "menu");
  auto b = Buttons(menu);
  EXPECT_EQ(b["PlayButton"], "PLAY");
  EXPECT_EQ(b.count("PauseButton"), 0u) << "a button that is not up";
  for (const auto& e : menu["buttons"]) {
    EXPECT_GT(e["width"].get<double>(), 0.0);
    EXPECT_GT(e["height"].get<double>(), 0.0);
  }

  // The settings popup covers the menu: only its own controls are left, the switches with their state.
  Tap("SettingsButton");
  Frames(1);
  b = Buttons(Mirror().Describe());
  EXPECT_EQ(b.count("PlayButton"), 0u) << "covered by the settings popup";
  EXPECT_EQ(b["MusicToggle"], "Music, on");
  EXPECT_EQ(b["SettingsCloseButton"], "CLOSE");
  Tap("AccessTab");
  Frames(1);
  b = Buttons(Mirror().Describe());
  EXPECT_EQ(b["TapControlsToggle"], "Tap controls, off");
  EXPECT_EQ(b["KeyJumpButton"], "Up");
  ASSERT_TRUE(Mirror().Press("TapControlsToggle"));
  Frames(1);
  EXPECT_EQ(Buttons(Mirror().Describe())["TapControlsToggle"], "Tap controls, on");
  EXPECT_EQ(prefs->GetInt("tapControls"), 1);
  EXPECT_FALSE(Mirror().Press("PlayButton")) << "covered buttons cannot be pressed";
  // A button scrolled out of the page's view is mirrored too, and pressing it scrolls it into sight first.
  ASSERT_TRUE(Mirror().Press("KeyJumpButton"));
  Frames(1);
  EXPECT_EQ(Buttons(Mirror().Describe())["KeyJumpButton"], "press a key");
}

TEST_F(ScreenMirrorTest, PressingPlayStartsTheRunAndTheResultsAreAnnounced) {
  const auto menu = Mirror().Describe();
  const int serial = menu["announce"]["serial"].get<int>();
  EXPECT_EQ(menu["announce"]["text"].get<std::string>().rfind("Menu", 0), 0u);
  ASSERT_TRUE(Mirror().Press("PlayButton"));
  Frames(2);
  const auto running = Mirror().Describe();
  EXPECT_EQ(running["panel"], "running");
  EXPECT_GT(running["announce"]["serial"].get<int>(), serial);
  EXPECT_EQ(running["announce"]["text"].get<std::string>().rfind("Running", 0), 0u);
  EXPECT_EQ(Mirror().Describe()["announce"]["serial"], running["announce"]["serial"]) << "said once";

  // Left to crash and past the continue offer: the results are read out, the distance among them.
  for (int i = 0; i < 60 * 20 && Mirror().Describe()["panel"] != "death"; ++i) Frames(1);
  for (int i = 0; i < 60 * 10 && !Buttons(Mirror().Describe()).count("PlayAgainButton"); ++i) Frames(1);
  const auto results = Mirror().Describe();
  ASSERT_EQ(Buttons(results).count("PlayAgainButton"), 1u);
  const std::string said = results["announce"]["text"];
  EXPECT_EQ(said.rfind("Run over", 0), 0u) << said;
  const long metres = std::lround(world().prefs().GetFloat("metric", -1.0f));
  EXPECT_NE(said.find(std::to_string(metres)), std::string::npos) << said;
}

}  // namespace
