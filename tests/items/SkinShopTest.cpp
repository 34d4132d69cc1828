#include <gtest/gtest.h>

#include "app/Snapshot.h"
#include "engine/render/MeshRenderer.h"
#include "game/items/Item.h"
#include "game/items/Locker.h"
#include "game/items/LockerButton.h"
#include "game/items/Shop.h"
#include "game/runner/Norrik.h"
#include "tests/support/GameFixture.h"

namespace {

class SkinShopTest : public GameFixture {
 protected:
  void SetUp() override { Relaunch(); }
  // A launch with the current store, one frame on so every component has started.
  void Relaunch() {
    Boot(1);
    Frames(1);
  }
  game::Shop* shop() { return Find<game::Shop>("StorePanel"); }
  eng::MeshRenderer* Part(const std::string& name) {
    eng::Transform* t = Find<game::Norrik>("Norrik")->transform().Find(name);
    return t ? t->gameObject()->GetComponent<eng::MeshRenderer>() : nullptr;
  }
  std::string Label() { return shop()->itemLabel->text; }
  std::string Select() { return shop()->selectText->text; }
  std::string State() { return shop()->tprice->text; }
  std::string Panel() { return app::ActivePanel(world()); }
  // One step of a player, through the buttons.
  void Do(const std::string& action) {
    if (action.rfind("skin ", 0) == 0) {
      Tap("StoreButton");
      Seconds(0.5f);
      while (shop()->shownSkin != std::stoi(action.substr(5))) Tap("SkinRightButton");
      Tap("SkinSelectButton");
      Tap("StoreCloseButton");
      Frames(2);
    } else if (action.rfind("shirt ", 0) == 0) {
      Tap("LockerButton");
      Tap("LockerTab1");
      Frames(1);
      eng::GameObject* content = world().FindObjectOfType<game::Locker>()->submenu->content.get();
      std::string item;
      for (eng::Transform* t : content->transform.children())
        if (auto* b = t->gameObject()->GetComponent<game::LockerButton>();
            b && b->textAsset && b->textAsset->name == action.substr(6) && t->gameObject()->activeSelf())
          item = t->gameObject()->name;
      ASSERT_FALSE(item.empty()) << "no locker button for " << action.substr(6);
      Tap(item);
      Tap("LockerBackButton");
      Frames(1);
    } else if (action == "locker") {
      Tap("LockerButton");
      Frames(1);
      Tap("LockerBackButton");
      Frames(1);
    } else if (action == "relaunch") {
      Relaunch();
    } else if (action == "run") {
      Tap("PlayButton");
      Seconds(1.0f);
    }
  }
};

TEST_F(SkinShopTest, ArrowsBrowseTheThreeSkinsRound) {
  ASSERT_NE(shop(), nullptr);
  struct Step {
    bool right;
    const char* label;
    const char* picture;
  } steps[] = {
      {true, "Red", "UI/SkinRed.png"},   {true, "Green", "UI/SkinGreen.png"},
      {true, "Blue", "UI/SkinBlue.png"}, {false, "Green", "UI/SkinGreen.png"},
      {false, "Red", "UI/SkinRed.png"},
  };
  EXPECT_EQ(Label(), "Blue");
  for (const Step& s : steps) {
    s.right ? shop()->Right() : shop()->Left();
    EXPECT_EQ(Label(), s.label);
    EXPECT_EQ(shop()->shirtPic->picture, s.picture);
  }
  shop()->ChangeShirtPic(3);  // not a skin: nothing changes
  EXPECT_EQ(Label(), "Red");
}

TEST_F(SkinShopTest, WithNothingStoredTheRunnerKeepsItsLookAndBlueIsOwned) {
  EXPECT_EQ(Part("t-shirt")->material->name, "TShirt");
  EXPECT_EQ(Part("hair_v2")->material->name, "Hair");
  EXPECT_EQ(prefs->GetInt("Blue"), 1);
  EXPECT_FALSE(prefs->HasKey("skin"));
  EXPECT_EQ(Select(), "Select");
  EXPECT_EQ(State(), "Owned");
}

TEST_F(SkinShopTest, ApplyingANewSkinOwnsItAndTheStoredSkinDressesTheRunnerAtStart) {
  shop()->Right();
  EXPECT_EQ(Select(), "Wear") << "a skin not yet owned must not read as the previous one's state";
  EXPECT_EQ(State(), "Free");
  shop()->Right();
  shop()->ApplyShirt();  // Green
  EXPECT_EQ(prefs->GetInt("Green"), 1);
  EXPECT_EQ(prefs->GetInt("skin"), 2);
  EXPECT_EQ(Select(), "Select");
  EXPECT_EQ(State(), "Owned");
  EXPECT_EQ(Part("t-shirt")->material, shop()->body_materials[2]);
  shop()->Left();
  shop()->Right();
  EXPECT_EQ(Select(), "Select");
  EXPECT_EQ(State(), "Owned");

  Relaunch();
  EXPECT_EQ(shop()->shownSkin, 2);
  EXPECT_EQ(Label(), "Green");
  EXPECT_EQ(Part("t-shirt")->material, shop()->body_materials[2]);
  EXPECT_EQ(Part("hair_v2")->material, shop()->head_materials[2]);
}

// The SKINS page and the locker dress the same runner: it wears what the player chose last, in either
// place, in every run and after a relaunch. Each case is a fresh player's steps with what the runner's
// t-shirt and hair show after each.
TEST_F(SkinShopTest, TheRunnerWearsWhatWasChosenLastOnTheSkinsPageOrInTheLocker) {
  struct Step {
    std::string action;  // "skin N", "shirt NAME" (worn from the locker), "locker", "relaunch", "run"
    const char* shirt;
    const char* hair;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a shirt bought after a skin",
       {{"skin 2", "SkinGreenBody", "SkinGreenHead"},
        {"shirt NeonTShirt", "TShirtNeon", "SkinGreenHead"},
        {"relaunch", "TShirtNeon", "SkinGreenHead"},
        {"run", "TShirtNeon", "SkinGreenHead"}}},
      {"the locker opened and left",
       {{"skin 1", "SkinRedBody", "SkinRedHead"},
        {"locker", "SkinRedBody", "SkinRedHead"},
        {"run", "SkinRedBody", "SkinRedHead"},
        {"relaunch", "SkinRedBody", "SkinRedHead"}}},
      {"a skin chosen after a shirt",
       {{"shirt NeonTShirt", "TShirtNeon", "Hair"},
        {"skin 2", "SkinGreenBody", "SkinGreenHead"},
        {"relaunch", "SkinGreenBody", "SkinGreenHead"},
        {"locker", "SkinGreenBody", "SkinGreenHead"},
        {"shirt NeonTShirt", "TShirtNeon", "SkinGreenHead"},
        {"relaunch", "TShirtNeon", "SkinGreenHead"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine.reset();
    prefs = eng::MakeMemoryStore();
    prefs->SetInt("acceptTerms", 1);
    game::Item::MarkOwned(*prefs, "NeonTShirt");
    Relaunch();
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.action);
      Do(step.action);
      EXPECT_EQ(Part("t-shirt")->material->name, step.shirt);
      EXPECT_EQ(Part("hair_v2")->material->name, step.hair);
    }
  }
}

// A skin chosen before the skins page wore through the outfit is still what the runner shows after the
// update, and from then on it is part of the outfit like any other choice.
TEST_F(SkinShopTest, ASkinStoredBeforeTheOutfitHeldItIsWornOnceAndKept) {
  prefs->SetInt("acceptTerms", 1);
  game::Item::MarkOwned(*prefs, "NeonTShirt");
  Do("shirt NeonTShirt");
  prefs->SetInt("skin", 1);
  ASSERT_FALSE(prefs->HasKey(game::Shop::kSkinInOutfitKey));
  Relaunch();
  EXPECT_EQ(Part("t-shirt")->material->name, "SkinRedBody");
  EXPECT_EQ(prefs->GetInt(game::Shop::kSkinInOutfitKey), 1);
  Do("shirt NeonTShirt");
  Relaunch();
  EXPECT_EQ(Part("t-shirt")->material->name, "TShirtNeon");
  EXPECT_EQ(Part("hair_v2")->material->name, "SkinRedHead");
}

TEST_F(SkinShopTest, AStoredSkinThatIsNoSkinIsIgnored) {
  for (int bad : {3, -1, 1000000}) {
    prefs->SetInt("skin", bad);
    Relaunch();
    EXPECT_EQ(shop()->shownSkin, 0) << bad;
    EXPECT_EQ(Part("t-shirt")->material->name, "TShirt") << bad;
    EXPECT_TRUE(world().log.Contains("is not a skin")) << bad;
  }
}

TEST_F(SkinShopTest, TheMenuOpensTheStoreAndClosingReturnsToTheShirtPage) {
  EXPECT_EQ(Panel(), "menu");
  Tap("AcceptTermsButton");  // the first launch's terms popup covers the menu until accepted
  Tap("StoreButton");
  Seconds(0.5f);
  EXPECT_EQ(Panel(), "store");
  eng::GameObject* panel = world().Find("StorePanel");
  EXPECT_EQ(panel->transform.localScale.x, 1.0f);
  // The store covers the menu: a press on the menu's play button lands on the store instead.
  eng::GameObject* play = world().Find("PlayButton");
  eng::Rect r;
  ASSERT_TRUE(eng::ResolveRect(play, engine->events().screenSize(), r));
  EXPECT_NE(engine->events().Hit(engine->events().ToScreen(r.center())), play);

  Tap("SkinRightButton");
  shop()->skinPanel->SetActive(false);  // another page of the store
  Tap("StoreCloseButton");
  Frames(2);
  EXPECT_EQ(panel->transform.localScale.x, 0.0f);
  EXPECT_EQ(Panel(), "menu");
  EXPECT_TRUE(shop()->skinPanel->activeSelf());
  EXPECT_EQ(Label(), "Red");
  EXPECT_EQ(engine->events().Hit(engine->events().ToScreen(r.center())), play)
      << "a store shrunk to nothing takes no pointer";
}

}  // namespace
