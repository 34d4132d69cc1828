/*
 * Checks popups on the canvas of the booted scene's menu panel, and the reading of picture sizes
 * beneath them. The fixture finds the popup manager and that canvas first; tests then create
 * popups and read them back in two ways, from the order of the canvas's children and from the list
 * of open popups. Closing goes through the popup's own button and is looked at one frame later.
 * The last test needs no scene: it feeds small hand-made files to the PNG size reader.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/Snapshot.h"
#include "engine/io/PictureInfo.h"
#include "engine/ui/UiTree.h"
#include "engine/ui/Widgets.h"
#include "game/ui/GenericPopup.h"
#include "game/ui/PopupManager.h"
#include "game/ui/UIManager.h"
#include "tests/support/GameFixture.h"

namespace {

const glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};

class PopupTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    popups = Find<game::PopupManager>("PopupManager");
    // A fatal failure here makes gtest skip the test body, so tests use popups and canvas without
    // checking them again.
    ASSERT_NE(popups, nullptr);
    auto* ui = Find<game::UIManager>("UI");
    ASSERT_NE(ui, nullptr);
    canvas = game::PopupManager::CanvasOf(ui->menuPanel.get());
    ASSERT_NE(canvas, nullptr);
  }
  // The last sibling is the one in front, so this is the newest popup while one is open. With none
  // open it returns whatever else is last on the canvas.
  eng::GameObject* Front() {
    return canvas->transform.GetChild(canvas->transform.childCount() - 1)->gameObject();
  }
  // Children are found by their place in the popup template: 2 is the title, 3 the message.
  // Reordering the template breaks these checks.
  eng::Text* TextChild(eng::GameObject* popup, int i) {
    return popup->transform.GetChild(i)->gameObject()->GetComponent<eng::Text>();
  }
  eng::GameObject* LastChild(eng::GameObject* popup) {
    return popup->transform.GetChild(popup->transform.childCount() - 1)->gameObject();
  }
  // Clicks the button directly, without a pointer. The asserts leave only this helper, not the
  // calling test, and callers step a frame before they look for the popup's removal.
  void Close(eng::GameObject* popup) {
    eng::Transform* b = popup->transform.Find("PopupButton0");
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->gameObject()->GetComponent<eng::Button>()->Click());
  }

  game::PopupManager* popups = nullptr;
  eng::GameObject* canvas = nullptr;
};

TEST_F(PopupTest, PopupsStackNewestInFrontAndCloseOneByOne) {
  popups->CreatePopup("Oops..", "Check internet or Play Games Account!", canvas, kRed);
  eng::GameObject* first = Front();
  popups->CreatePopup("Oops..", "Second", canvas, kRed);
  eng::GameObject* second = Front();
  ASSERT_NE(first, second);
  EXPECT_EQ(first->transform.GetSiblingIndex() + 1, second->transform.GetSiblingIndex());
  EXPECT_EQ(TextChild(second, 2)->text, "Oops..");
  EXPECT_EQ(TextChild(second, 2)->color, kRed);
  EXPECT_EQ(TextChild(second, 3)->text, "Second");
  EXPECT_EQ(second->transform.localScale, glm::vec3(1.0f, 1.0f, 0.0f));
  EXPECT_FALSE(LastChild(second)->activeSelf()) << "no picture: the template's last child stays hidden";

  // The list runs from front to back, the opposite of creation order: the second popup is entry 0
  // and the first is entry 1.
  auto open = game::PopupManager::OpenPopups(world());
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[0].object, second);
  EXPECT_EQ(open[1].message, "Check internet or Play Games Account!");

  // The newest popup takes the pointer: a press in the middle of the screen lands on it, not the menu.
  const glm::vec2 middle = engine->events().ToScreen({540.0f, 960.0f});
  eng::GameObject* hit = engine->events().Hit(middle);
  ASSERT_NE(hit, nullptr);
  bool onSecond = false;
  // The hit may be a child of the popup, such as its text or button, so the walk climbs through
  // the parents to the root and notes whether it passes the popup.
  for (eng::Transform* t = &hit->transform; t; t = t->parent()) onSecond |= t->gameObject() == second;
  EXPECT_TRUE(onSecond) << "hit " << hit->name;

  Close(second);
  Frames(1);
  open = game::PopupManager::OpenPopups(world());
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].object, first);
  EXPECT_EQ(Front(), first) << "the closed popup is gone from the canvas";
  Close(first);
  Frames(1);
  EXPECT_TRUE(game::PopupManager::OpenPopups(world()).empty());
  EXPECT_EQ(world().FindObjectsOfType<game::GenericPopup>(true).size(), 0u) << "closed popups are destroyed";
}

TEST_F(PopupTest, APictureShowsAtItsPixelSize) {
  const auto size = eng::PictureSize("UI/Arrow.png");
  ASSERT_TRUE(size) << "the arrow picture ships with the game";
  popups->CreatePopup("Oops..", "Not enough Deviriruded!\n\nGo buy some!", canvas, kRed, "UI/Arrow.png");
  eng::GameObject* picture = LastChild(Front());
  EXPECT_TRUE(picture->activeSelf());
  EXPECT_EQ(picture->GetComponent<eng::Image>()->picture, "UI/Arrow.png");
  // The picture's rectangle takes the file's own pixel size, 112 by 112 here, so replacing the
  // arrow file with another size fails the next check.
  EXPECT_EQ(picture->GetComponent<eng::RectTransform>()->size, glm::vec2(*size));
  EXPECT_EQ(*size, glm::ivec2(112, 112));

  const auto snap = app::Snapshot(*engine);
  ASSERT_EQ(snap["popups"].size(), 1u);
  EXPECT_EQ(snap["popups"][0]["title"], "Oops..");
  EXPECT_EQ(snap["popups"][0]["message"], "Not enough Deviriruded!\n\nGo buy some!");
  EXPECT_EQ(snap["popups"][0]["picture"], "UI/Arrow.png");
}

TEST_F(PopupTest, PopupsGoToTheCanvasOfTheAskingPanel) {
  auto* ui = Find<game::UIManager>("UI");
  eng::GameObject* own = world().CreateObject("OwnCanvas");
  own->AddComponent<eng::Canvas>()->sortOrder = 5;
  eng::GameObject* panel = world().CreateObject("Panel", &own->transform);
  // The lookup accepts an object inside a canvas, the canvas object itself, or null, which gives
  // null back.
  EXPECT_EQ(game::PopupManager::CanvasOf(panel), own);
  EXPECT_EQ(game::PopupManager::CanvasOf(own), own);
  EXPECT_EQ(game::PopupManager::CanvasOf(nullptr), nullptr);
  popups->CreatePopup("Back", "on the menu", game::PopupManager::CanvasOf(ui->menuPanel.get()), kRed);
  popups->CreatePopup("Front", "on a higher canvas", own, kRed);
  auto open = game::PopupManager::OpenPopups(world());
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[0].title, "Front");
  // No canvas: logged, nothing made.
  popups->CreatePopup("Lost", "", nullptr, kRed);
  EXPECT_EQ(game::PopupManager::OpenPopups(world()).size(), 2u);
  EXPECT_TRUE(world().log.Contains("Popup: no template or canvas"));
}

TEST(PictureInfo, ReadsPngHeadersAndRejectsOtherFiles) {
  const std::string dir = ::testing::TempDir();
  auto write = [&](const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before its path is returned to the reader.
    std::ofstream(dir + name, std::ios::binary) << bytes;
    return dir + name;
  };
  // The explicit length is needed because the literal holds zero bytes, and a plain conversion
  // would stop at the first. The 24 bytes are 8 of signature, 4 of chunk length, 4 of chunk name,
  // then width 0x40 = 64 and height 0x20 = 32, each 4 bytes with the highest first.
  const std::string header("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x40\0\0\0\x20", 24);
  EXPECT_EQ(eng::PngSize(write("ok.png", header + std::string(20, '\0'))), glm::ivec2(64, 32));
  // Twenty bytes end just after the width, so the height is missing.
  EXPECT_FALSE(eng::PngSize(write("short.png", header.substr(0, 20))));
  // This text is also 24 bytes long, so it has to be turned down for its content, not its length.
  EXPECT_FALSE(eng::PngSize(write("text.png", "not a picture at all, no")));
  EXPECT_FALSE(eng::PngSize(dir + "missing.png"));
  EXPECT_FALSE(eng::PictureSize(""));
}

}  // namespace
