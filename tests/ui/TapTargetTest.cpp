#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/UiTree.h"
#include "engine/ui/Widgets.h"
#include "game/items/Item.h"
#include "tests/support/GameFixture.h"

namespace {

// On a 390 x 844 phone at ratio 3 (1170 x 2532 pixels) every button of the shop, the preview, the locker
// and the skins page is at least 44 x 44 CSS pixels and every text at least 14 CSS pixels, as a finger and
// an eye need; the browser test measures the same screens in the page.
class TapTargetTest : public GameFixture {
 protected:
  static constexpr float kRatio = 3.0f;
  void SetUp() override {
    GameFixture::SetUp();
    prefs->SetInt("acceptTerms", 1);
    Boot(1);
    engine->SetScreenSize(1170, 2532);
    Frames(2);
  }
  // What is too small on the screen now, one line each.
  std::vector<std::string> Faults(const std::string& screen) {
    Frames(40);  // panels grow in
    const glm::vec2 size = engine->events().screenSize();
    std::vector<eng::UiNode> nodes;
    eng::WalkUi(world(), size, nodes);
    std::vector<std::string> faults;
    for (const eng::UiNode& n : nodes) {
      const auto* button = n.object->GetComponent<eng::Button>();
      const auto* text = n.object->GetComponent<eng::Text>();
      if ((!button && !text) || n.rect.w <= 0 || n.rect.h <= 0) continue;
      if (n.clipped && !n.clip.Contains(n.rect.center())) continue;  // scrolled out of its view
      const float w = n.rect.w * n.scale / kRatio, h = n.rect.h * n.scale / kRatio;
      const float x = n.rect.x * n.scale / kRatio, y = n.rect.y * n.scale / kRatio;
      if (x + w < 0 || y + h < 0 || x > size.x / kRatio || y > size.y / kRatio) continue;  // off the screen
      std::ostringstream line;
      if (button && (w < 44.0f - 0.5f || h < 44.0f - 0.5f)) {
        line << screen << ": button " << n.object->name << " is " << w << " x " << h;
        faults.push_back(line.str());
      } else if (text && !button && !text->text.empty() && n.object->name != "CoinMark") {
        const float px = text->fontSize * n.scale * n.uiScale.y / kRatio;
        if (px < 14.0f - 0.05f) {
          line << screen << ": text " << n.object->name << " \"" << text->text.substr(0, 20) << "\" is "
               << px;
          faults.push_back(line.str());
        }
      }
    }
    return faults;
  }
  static void Append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
  }
};

TEST_F(TapTargetTest, ShopLockerAndSkinsAreBigEnoughForAFingerAndAnEye) {
  std::vector<std::string> faults;
  Append(faults, Faults("menu"));
  Tap("StoreButton");
  Append(faults, Faults("skins"));
  Tap("StoreCloseButton");
  Frames(40);
  Tap("ShopButton");
  Append(faults, Faults("shop"));
  Tap("Deal0");
  Append(faults, Faults("preview"));
  Tap("PreviewCloseButton");
  Frames(20);
  Tap("ShopBackButton");
  Frames(20);
  for (const char* item : {"MintSneakers", "CoralTShirt"}) game::Item::MarkOwned(*prefs, item);
  Tap("LockerButton");
  for (int tab = 0; tab < game::Item::kCategoryCount; ++tab) {
    Tap("LockerTab" + std::to_string(tab));
    Append(faults, Faults("locker, tab " + std::to_string(tab)));
  }
  std::string all;
  for (const std::string& f : faults) all += f + "\n";
  EXPECT_TRUE(faults.empty()) << all;
}

}  // namespace
