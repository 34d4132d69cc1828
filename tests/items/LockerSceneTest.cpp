/*
 * Plays the locker through the real Game scene: it taps named buttons, lets frames pass, then
 * looks at what the models wear, which camera draws and what the snapshot says. Trying on clothes
 * changes just the stage's model; BACK stores the look in the preferences and dresses the runner,
 * and the next Boot reads it from there. Two tests therefore write a stored outfit first and boot
 * afterwards. Dragging is tested with raw pointer events, on the stage and on the item row.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/EventSystem.h"
#include "game/items/Item.h"
#include "game/items/Locker.h"
#include "game/items/LockerConfiguration.h"
#include "game/items/LockerSnapshot.h"
#include "game/items/LockerSwipes.h"
#include "game/items/ShopMaterials.h"
#include "tests/support/GameFixture.h"

namespace {

// The locker in the real "Game" scene, as a player meets it from the menu.
class LockerSceneTest : public GameFixture {
 protected:
  game::Locker* locker() { return world().FindObjectOfType<game::Locker>(true); }
  // Takes the first root that has the wanted name or has an object of that name below it, then
  // looks for the part under it. A missing root, part, renderer or material gives "(none)", so a
  // misspelt name shows up as a failed comparison and not as a crash.
  std::string Worn(const char* root, const char* part) {
    // Hidden models count too: the stage and the vehicle forms are often inactive.
    eng::Transform* r = nullptr;
    for (eng::GameObject* o : world().RootObjects())
      if (!r) r = o->name == root ? &o->transform : o->transform.Find(root);
    eng::Transform* t = r ? r->Find(part) : nullptr;
    auto* renderer = t ? t->gameObject()->GetComponent<eng::MeshRenderer>() : nullptr;
    return renderer && renderer->material ? renderer->material->name : "(none)";
  }
  nlohmann::ordered_json Snap() { return game::LockerSnapshot(world()); }
  eng::Camera* DrawnCamera() {
    for (eng::Camera* c : world().FindObjectsOfType<eng::Camera>())
      if (c->isActiveAndEnabled()) return c;
    return nullptr;
  }
};

TEST_F(LockerSceneTest, MenuOpensTheLockerOnItsStageAndBackWearsWhatWasTriedOn) {
  Frames(2);
  EXPECT_EQ(DrawnCamera()->gameObject()->name, "Main View");
  Tap("LockerButton");
  Frames(1);
  // Find serves as the visibility check here: MenuPanel is not found while the locker is open, and
  // is found again after BACK.
  EXPECT_TRUE(world().Find("LockerPanel"));
  EXPECT_FALSE(world().Find("MenuPanel"));
  EXPECT_EQ(DrawnCamera()->gameObject()->name, "LockerCamera");
  auto snap = Snap();
  EXPECT_EQ(snap["selectedCategory"], 0);
  EXPECT_EQ(snap["model"], "runner");
  EXPECT_EQ(snap["items"], nlohmann::ordered_json::array({"ClassicSneakers"}));  // only the free pair

  // The shirt becomes owned while the locker is already open, so the row has to read ownership
  // when the tab is tapped.
  game::Item::MarkOwned(*prefs, "NeonTShirt");
  Tap("LockerTab1");
  Frames(1);
  snap = Snap();
  EXPECT_EQ(snap["items"], nlohmann::ordered_json::array({"SunnyTShirt", "NeonTShirt"}));
  for (const char* item : {"LockerItem0", "LockerItem1"}) {  // the labels read as words
    const eng::Text* label =
        world().Find(item)->transform.GetChild(2)->gameObject()->GetComponent<eng::Text>();
    EXPECT_TRUE(label->text == "Sunny T-Shirt" || label->text == "Neon T-Shirt") << label->text;
  }
  EXPECT_EQ(snap["onModel"], nlohmann::ordered_json::array({"SunnyTShirt"}));
  Tap("LockerItem1");
  EXPECT_EQ(Worn("LockerNorrik", "t-shirt"), "TShirtNeon");
  EXPECT_EQ(Snap()["onModel"], nlohmann::ordered_json::array({"NeonTShirt"}));
  EXPECT_EQ(Worn("NorrikModel", "t-shirt"), "TShirt");  // only tried on so far

  world().input.PressKey("C");  // a camera switch does not take the view off the stage
  Frames(2);
  EXPECT_EQ(DrawnCamera()->gameObject()->name, "LockerCamera");

  Tap("LockerBackButton");
  Frames(1);
  EXPECT_TRUE(world().Find("MenuPanel"));
  EXPECT_FALSE(world().Find("LockerPanel"));
  EXPECT_EQ(DrawnCamera()->gameObject()->name, "Side Camera");  // the switch made in the locker holds
  EXPECT_EQ(Worn("NorrikModel", "t-shirt"), "TShirtNeon");
  // Index 3 is the t-shirt's place among the parts of the real runner model; the stored list has
  // no part names, just this order.
  EXPECT_EQ(Snap()["configuration"]["bodyMaterials"][3], "TShirtNeon");

  // The next launch wears it from the start.
  Boot(2);
  Frames(2);
  // Nothing was tapped since the boot, so the shirt on both models can come only from the stored
  // configuration.
  EXPECT_EQ(Worn("NorrikModel", "t-shirt"), "TShirtNeon");
  EXPECT_EQ(Worn("LockerNorrik", "t-shirt"), "TShirtNeon");
}

TEST_F(LockerSceneTest, PaintJobsReachTheRunnersVehicles) {
  game::Item::MarkOwned(*prefs, "PurpleCar");
  Frames(2);
  Tap("LockerButton");
  Tap("LockerTab4");
  Frames(1);
  EXPECT_EQ(Snap()["model"], "car");
  EXPECT_EQ(Snap()["items"], nlohmann::ordered_json::array({"RedCar", "PurpleCar"}));
  Tap("LockerItem1");
  Tap("LockerBackButton");
  // The item and the record name the body material alone; the doors' NorrikPortiere2 follows from
  // NorrikCar2.
  EXPECT_EQ(Worn("CarForm", "Body"), "NorrikCar2");
  EXPECT_EQ(Worn("CarForm", "DoorLeft"), "NorrikPortiere2");
  EXPECT_EQ(Worn("CarForm", "DoorRight"), "NorrikPortiere2");
  EXPECT_EQ(Snap()["configuration"]["carMaterial"], "NorrikCar2");
}

TEST_F(LockerSceneTest, UnreadableStoredOutfitLeavesTheRunnerAsBuilt) {
  prefs->SetString("configuration", "{\"bodyMaterials\": [");
  Boot(3);
  Frames(2);
  EXPECT_EQ(Worn("NorrikModel", "t-shirt"), "TShirt");
  EXPECT_EQ(prefs->GetString("configuration"), "{\"bodyMaterials\": [");  // kept, not replaced
  EXPECT_TRUE(Snap()["configuration"].is_null());
}

// A stored outfit naming materials that do not exist (another version's, or a damaged record's empty
// names): each such part wears its own default, on the runner, the locker and the shop alike, and BACK
// stores only names that load.
TEST_F(LockerSceneTest, AStoredOutfitWithMissingMaterialsFallsBackToEachPartsDefault) {
  Frames(2);
  // The defaults are read off the models before the record is damaged, so the test needs no
  // material names of its own.
  const std::string shirt = Worn("NorrikModel", "t-shirt"), car = Worn("CarForm", "Body");
  auto config = game::LockerConfiguration::Parse(prefs->GetString("configuration"));
  ASSERT_TRUE(config);
  eng::GameObject* runner = world().Find("NorrikModel");
  ASSERT_NE(runner, nullptr);
  const std::string firstPart = runner->transform.GetChild(0)->gameObject()->name;
  const std::string first = Worn("NorrikModel", firstPart.c_str());
  // Three kinds of unusable name: an unknown one, an empty one, and an unknown one that still
  // carries the instance suffix.
  config->bodyMaterials[3] = "NoSuchMaterial";
  config->bodyMaterials[0] = "";
  config->carMaterial = "Gone (Instance)";
  prefs->SetString("configuration", config->ToJson());
  Boot(2);
  Frames(2);
  EXPECT_EQ(Worn("NorrikModel", "t-shirt"), shirt);
  EXPECT_EQ(Worn("LockerNorrik", "t-shirt"), shirt);
  EXPECT_EQ(Worn("CarForm", "Body"), car);
  EXPECT_EQ(Worn("NorrikModel", firstPart.c_str()), first);
  Tap("ShopButton");
  Frames(20);
  Tap("Deal0");
  EXPECT_EQ(Worn("ShopNorrik", "t-shirt"), shirt) << "the shop's model undoes previews from the same outfit";

  Tap("PreviewCloseButton");
  Tap("ShopBackButton");
  // Opening the locker and going back without a choice still rewrites the record, now from the
  // materials that are really worn.
  Tap("LockerButton");
  Tap("LockerBackButton");
  const auto stored = game::LockerConfiguration::Parse(prefs->GetString("configuration"));
  ASSERT_TRUE(stored);
  std::vector<std::string> names = stored->bodyMaterials;
  names.insert(names.end(), {stored->carMaterial, stored->planeMaterial, stored->tankMaterial});
  for (const std::string& name : names)
    EXPECT_TRUE(game::ShopMaterials::Load(game::LockerConfiguration::StripInstance(name)))
        << "stored \"" << name << "\" does not load";
}

TEST_F(LockerSceneTest, DragOnTheStageSpinsTheModel) {
  Frames(2);
  Tap("LockerButton");
  Frames(1);
  eng::GameObject* turntable = world().Find("LockerTurntable");
  ASSERT_NE(turntable, nullptr);
  auto* events = world().GetService<eng::EventSystem>();
  ASSERT_NE(events, nullptr);
  // A drag across the middle of the screen, where only the stage shows.
  const glm::vec2 start = events->ToScreen({540.0f, 1000.0f});
  events->PointerDown(0, start);
  // Ten moves of 8 pixels, each followed by a frame. The release comes at 80, the point of the
  // last move, so it adds no movement itself.
  for (int i = 1; i <= 10; ++i) {
    events->PointerMove(0, start + glm::vec2(8.0f * float(i), 0.0f));
    Frames(1);
  }
  events->PointerUp(0, start + glm::vec2(80.0f, 0.0f));
  const float turned = eng::QuatToEuler(turntable->transform.localRotation).y;
  EXPECT_GT(turned, 0.5f);
  Frames(30);  // it coasts on the same way
  const float coasted = eng::QuatToEuler(turntable->transform.localRotation).y;
  EXPECT_GT(coasted, turned);
  // Another category faces the camera again.
  Tap("LockerTab5");
  EXPECT_NEAR(eng::QuatToEuler(turntable->transform.localRotation).y, 0.0f, 1e-3f);
}

}  // namespace

namespace {

TEST_F(LockerSceneTest, ItemRowScrollsButStopsAtItsEnds) {
  for (const char* name : {"MintSneakers", "SkySneakers", "InkSneakers", "LimeSneakers", "GoldSneakers"})
    game::Item::MarkOwned(*prefs, name);
  Frames(2);
  Tap("LockerButton");
  Frames(1);
  eng::GameObject* view = world().Find("Submenu");
  ASSERT_NE(view, nullptr);
  eng::GameObject* content = view->GetComponent<eng::ScrollRect>()->content.get();
  auto* events = world().GetService<eng::EventSystem>();
  eng::Rect viewRect;
  // The resolved rect is in the same units as the content's size and position, so the limits below
  // can use its width directly; ToScreen converts just the point where the pointer goes down.
  ASSERT_TRUE(eng::ResolveRect(view, events->screenSize(), viewRect));
  const glm::vec2 grab = events->ToScreen(viewRect.center());
  auto drag = [&](float pixels) {
    events->PointerDown(0, grab);
    for (int i = 1; i <= 20; ++i) events->PointerMove(0, grab + glm::vec2(pixels * float(i) / 20.0f, 0.0f));
    events->PointerUp(0, grab + glm::vec2(pixels, 0.0f));
    Frames(1);
  };
  const float contentWidth = content->GetComponent<eng::RectTransform>()->size.x;
  // One free pair and five owned pairs make six buttons: 6 * 280 + 70 = 1750.
  ASSERT_EQ(contentWidth, 280.0f * 6.0f + 70.0f);
  drag(-40.0f);
  EXPECT_LT(content->transform.localPosition.x, -10.0f);  // it scrolls
  drag(-4000.0f);
  // The content starts at 0 and moves left, so its lowest position is the view's width minus 1750.
  // A drag of 4000 is longer than the whole row and has to end exactly at that limit, or at 0 the
  // other way.
  EXPECT_NEAR(content->transform.localPosition.x, viewRect.w - contentWidth, 0.5f);  // the last button shows
  drag(4000.0f);
  EXPECT_NEAR(content->transform.localPosition.x, 0.0f, 0.5f);
}

}  // namespace
