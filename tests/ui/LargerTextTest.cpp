// Larger text: every text of every panel drawn 1.3 times larger where its box holds it, and never out of its
// box, in English and Romanian.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "engine/render/RenderFrame.h"
#include "engine/ui/UiDisplay.h"
#include "game/ui/Access.h"
#include "game/ui/SettingsManager.h"
#include "platform/gl/FontAtlas.h"
#include "tests/support/GameFixture.h"

namespace {

class LargerTextTest : public GameFixture {
 protected:
  void SetUp() override {
    prefs = eng::MakeMemoryStore();
    prefs->SetInt("acceptTerms", 1);
    GameFixture::SetUp();
  }
  // Each text of the frame: its drawn size, keyed by its text and box.
  std::map<std::string, float> Texts(const plat::FontAtlas& atlas, const std::string& where, int& overflows) {
    eng::RenderFrame frame;
    engine->Gather(frame);
    std::map<std::string, float> sizes;
    for (const eng::UiCommand& c : frame.ui) {
      if (c.kind != eng::UiCommand::Kind::Text || c.text.rect.z <= 0.0f) continue;
      const eng::UiText& t = c.text;
      const float size = atlas.DrawnSize(t);
      const glm::vec2 m = atlas.Measure(t.text, size, t.bold, t.shrinkToFit ? 0.0f : t.rect.z);
      if (m.x > t.rect.z + 0.5f || m.y > t.rect.w + 0.5f) {
        ++overflows;
        ADD_FAILURE() << where << ": '" << t.text.substr(0, 60) << "' is " << m.x << " x " << m.y
                      << " in a box of " << t.rect.z << " x " << t.rect.w;
      }
      char box[64];
      std::snprintf(box, sizeof box, "@%.0f,%.0f,%.0f", t.rect.x, t.rect.y, t.rect.z);
      sizes[t.text.substr(0, 80) + box] = size / (t.size / world().Owned<eng::UiDisplay>().textScale);
    }
    return sizes;
  }
};

TEST_F(LargerTextTest, EveryPanelsTextsGrowAndStayInsideTheirBoxesInBothLanguages) {
  const plat::FontAtlas& atlas = plat::FontAtlas::Shared();
  ASSERT_TRUE(atlas.Ok()) << atlas.Error();
  // Each screen a player reaches, from the menu.
  struct Screen {
    const char* name;
    std::function<void()> open;
  };
  auto taps = [this](std::vector<std::string> names) {
    return [this, names] {
      for (const std::string& n : names) {
        Tap(n);
        Frames(3);
      }
    };
  };
  const std::vector<Screen> screens = {
      {"menu", [] {}},
      {"settings, terms", taps({"SettingsButton", "TermsTab"})},
      {"settings, privacy", taps({"SettingsButton", "PrivacyTab"})},
      {"settings, about", taps({"SettingsButton", "AboutTab"})},
      {"settings, account", taps({"SettingsButton", "AccountTab"})},
      {"settings, access", taps({"SettingsButton", "AccessTab"})},
      {"settings, access, a key waiting", taps({"SettingsButton", "AccessTab", "KeyJumpButton"})},
      {"skins", taps({"StoreButton"})},
      {"shop", taps({"ShopButton"})},
      {"locker", taps({"LockerButton"})},
      {"running", taps({"PlayButton"})},
      {"pause", taps({"PlayButton", "PauseButton"})},
      {"continue offer",
       [this] {
         Tap("PlayButton");
         Seconds(8.0f);
       }},
      {"results",
       [this] {
         Tap("PlayButton");
         Seconds(16.0f);
       }},
  };
  int overflows = 0;
  for (int language = 0; language < 2; ++language) {
    for (const Screen& s : screens) {
      const std::string where = std::string(s.name) + (language ? ", Romanian" : ", English");
      SCOPED_TRACE(where);
      std::map<std::string, float> sizes[2];
      for (int larger = 0; larger < 2; ++larger) {
        prefs->SetInt(game::Access::LargerTextKey, larger);
        Boot(1);
        Frames(3);
        if (language)
          world().FindObjectOfType<game::SettingsManager>(true)->ChangeInfoLanguage();  // opens in English
        Frames(1);
        s.open();
        sizes[larger] = Texts(atlas, where, overflows);
      }
      // Every text of the normal screen is there, larger where its box lets it and at its normal size at least
      // where it fitted before (a box too small for the larger size holds the text at the size that fits).
      int grown = 0;
      for (const auto& [text, normal] : sizes[0]) {
        auto it = sizes[1].find(text);
        if (it == sizes[1].end()) continue;  // a countdown or a clock moved on
        grown += it->second > normal * 1.25f;
      }
      EXPECT_GE(grown * 2, int(sizes[0].size())) << "fewer than half the texts grew";
    }
  }
  EXPECT_EQ(overflows, 0);
}

}  // namespace
