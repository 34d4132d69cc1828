/*
 * Tests the locker's parts on small hand-made models and an in-memory store in place of the real
 * scene. Catalogue items enter as JSON text; trying one on changes materials on the stage, storing
 * the look writes the configuration record, and applying that record dresses the stage's and the
 * game's models together. A second path turns ownership in the store into a string of bits, merges
 * it with a cloud record and uploads the result. The panel fixture adds the button row and the
 * tabs to the bare one, while the spin test needs just an engine and a model.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/RectTransform.h"
#include "game/items/Item.h"
#include "game/items/Locker.h"
#include "game/items/LockerButton.h"
#include "game/items/LockerConfiguration.h"
#include "game/items/LockerSwipes.h"
#include "game/items/Phototakers.h"
#include "game/items/Sync.h"
#include "game/ui/UIManager.h"

namespace {

using game::Item;
using game::Locker;
using game::TextAsset;
using game::TextAssetPtr;

TextAssetPtr Asset(const std::string& name, const std::string& text) {
  return std::make_shared<TextAsset>(TextAsset{name, text});
}

// `parts` is pasted in as raw JSON, so callers pass a complete array such as ["Car"]; the name and
// the material are plain text and get their quotes here. Without a thumbnail the member is left
// out altogether, not written empty.
TextAssetPtr ItemAsset(const std::string& name, const std::string& parts, const std::string& material,
                       int importance, bool thumbnail = true) {
  std::string text = R"({"partName":)" + parts + R"(,"materialName":")" + material + "\"";
  if (thumbnail) text += R"(,"thumbnail":"Things/)" + name + "\"";
  text += R"(,"importance":)" + std::to_string(importance) + R"(,"price":100})";
  return Asset(name, text);
}

// ---- the item record ----

TEST(ItemRecord, ReadsMembersAndRejectsWhatCannotBeShown) {
  const auto item = Item::Parse(
      R"({"partName":["t-shirt","LeftArm"],"materialName":"TShirtLeaf","thumbnail":"TShirts/LeafTShirt","importance":2,"price":450})");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->partName, (std::vector<std::string>{"t-shirt", "LeftArm"}));
  EXPECT_EQ(item->materialName, "TShirtLeaf");
  EXPECT_EQ(item->thumbnail, "TShirts/LeafTShirt");
  EXPECT_EQ(item->importance, 2);
  EXPECT_EQ(item->price, 450);
  EXPECT_EQ(item->Category(), 1);  // the first part decides
  EXPECT_FALSE(Item::Parse(R"({"partName":["Car"],"materialName":"m"})")->thumbnail);

  struct Bad {
    const char* text;
    const char* why;
  };
  // The expected reasons fix the order of the checks. 4294967296 is 2^32 and would wrap to 0 if
  // cut to 32 bits, so it must be refused as an integer before the range is looked at; -2147483648
  // does fit 32 bits and gets the range message. 1.5 is a wrong type, not something to round.
  for (const Bad& b : {Bad{"not json {", "not valid JSON"}, Bad{"[1,2]", "not a JSON object"},
                       Bad{R"({"materialName":"m"})", "no partName"},
                       Bad{R"({"partName":[]})", "no partName"}, Bad{R"({"partName":"Car"})", "no partName"},
                       Bad{R"({"partName":[3]})", "partName holds a non-text entry"},
                       Bad{R"({"partName":["Car"],"importance":-1})", "importance is negative"},
                       Bad{R"({"partName":["Car"],"price":1.5})", "price is not a 32-bit integer"},
                       Bad{R"({"partName":["Car"],"price":4294967296})", "price is not a 32-bit integer"},
                       Bad{R"({"partName":["Car"],"price":-2147483648})", "price is not from 0 to 1000000"},
                       Bad{R"({"partName":["Car"],"price":-1})", "price is not from 0 to 1000000"},
                       Bad{R"({"partName":["Car"],"price":1000001})", "price is not from 0 to 1000000"},
                       Bad{R"({"partName":["Car"],"materialName":7})", "materialName is not text"}}) {
    std::string why;
    EXPECT_FALSE(Item::Parse(b.text, &why)) << b.text;
    EXPECT_EQ(why, b.why) << b.text;
  }
  std::string why;
  EXPECT_FALSE(
      Item::Parse(R"({"partName":["Car"],"x":)" + std::string(100, '[') + std::string(100, ']') + "}", &why));
  EXPECT_EQ(why, "not valid JSON");  // nested past the depth limit: refused before it is parsed
  for (int price : {0, 1'000'000}) {
    const auto item = Item::Parse(R"({"partName":["Car"],"price":)" + std::to_string(price) + "}");
    ASSERT_TRUE(item) << price;
    EXPECT_EQ(item->price, price);
  }
}

TEST(ItemRecord, CategoryIsTheExactFirstPartName) {
  // Matching is exact and case-sensitive: "plane" gives -1 though "Plane" gives 5. "sneaker2"
  // gives -1 as well, so shoes must list "sneaker1" first to land in category 0.
  const std::vector<std::pair<const char*, int>> cases = {
      {"sneaker1", 0}, {"t-shirt", 1}, {"shorts", 2}, {"hair_v2", 3},   {"Car", 4},
      {"Plane", 5},    {"Tank", 6},    {"plane", -1}, {"sneaker2", -1}, {"", -1}};
  for (const auto& [part, category] : cases) EXPECT_EQ(Item::CategoryOf(part), category) << part;
}

// ---- a locker on a bare world, with models shaped like the game's ----

class LockerTest : public ::testing::Test {
 protected:
  // Builds bodies and cars twice: index 0 hangs under the turntable as the locker's own copy,
  // index 1 stands outside it as the game's copy. The plane and the tank exist only on the stage.
  // UpdateAvailable runs last, once the catalogue lists are filled.
  void SetUp() override {
    store = eng::MakeMemoryStore();
    engine = std::make_unique<eng::Engine>(1, store.get());
    eng::World& w = world();
    w.BeginBuild();
    stage = w.CreateObject("Turntable");
    locker = w.CreateObject("Locker")->AddComponent<Locker>();
    for (int b = 0; b < 2; ++b) {
      eng::GameObject* body =
          w.CreateObject(b == 0 ? "LockerNorrik" : "Norrik", b == 0 ? &stage->transform : nullptr);
      // Child order matters: the tests and the stored bodyMaterials list address parts by index, 0
      // and 1 for the sneakers, 2 for the shirt, 3 for the head. The rig is created last and has
      // no renderer, so it takes index 4, the child that the stored look leaves out.
      for (const char* part : {"sneaker1", "sneaker2", "t-shirt", "Head"}) Renderer(part, body, "Skin");
      w.CreateObject("Rig", &body->transform);
      locker->bodies.push_back(body);
    }
    for (int c = 0; c < 2; ++c) {
      eng::GameObject* root = w.CreateObject("CarRoot", c == 0 ? &stage->transform : nullptr);
      eng::GameObject* model = w.CreateObject("Car", &root->transform);
      // The shell is what goes into `cars`, with the doors as its children 0 and 1, so the root
      // that is shown or hidden lies two levels above it.
      eng::GameObject* shell = Renderer("Body", model, "NorrikCarDefault");
      Renderer("DoorLeft", shell, "NorrikPortiereDefault");
      Renderer("DoorRight", shell, "NorrikPortiereDefault");
      locker->cars.push_back(shell);
    }
    eng::GameObject* plane = Renderer("Plane", stage, "PlaneBody");
    locker->planes.push_back(plane);
    eng::GameObject* tankRoot = w.CreateObject("Tank", &stage->transform);
    locker->tanks.push_back(Renderer("Hull", tankRoot, "TankBody"));
    locker->lightning = w.CreateObject("LockerLight");
    // Three shoes and two shirts: the catalogue of the cloud record's examples.
    locker->sneakers = {ItemAsset("FreeShoes", R"(["sneaker1","sneaker2"])", "Shoes", 0),
                        ItemAsset("MintShoes", R"(["sneaker1","sneaker2"])", "SneakersMint", 1),
                        ItemAsset("GoldShoes", R"(["sneaker1","sneaker2"])", "SneakersGold", 3, false)};
    locker->tshirts = {ItemAsset("LeafShirt", R"(["t-shirt"])", "TShirtLeaf", 1),
                       ItemAsset("NeonShirt", R"(["t-shirt"])", "TShirtNeon", 2)};
    locker->car = {ItemAsset("TealPaint", R"(["Car"])", "NorrikCar1", 1),
                   ItemAsset("OddPaint", R"(["Car"])", "TankGold", 1)};
    w.EndBuild();
    locker->UpdateAvailable();
  }

  eng::World& world() { return engine->world(); }

  eng::GameObject* Renderer(const char* name, eng::GameObject* parent, const char* material) {
    eng::GameObject* o = world().CreateObject(name, parent ? &parent->transform : nullptr);
    auto* r = o->AddComponent<eng::MeshRenderer>();
    r->material = std::make_shared<eng::Material>();
    r->material->name = material;
    return o;
  }

  static std::string MaterialOf(const eng::GameObject* o) {
    const auto* r = o->GetComponent<eng::MeshRenderer>();
    return r->material ? r->material->name : "(empty)";
  }
  static eng::GameObject* Child(const eng::GameObject* o, int i) {
    return o->transform.GetChild(i)->gameObject();
  }
  eng::GameObject* Body(int b) { return locker->bodies[size_t(b)].get(); }
  eng::GameObject* Car(int c) { return locker->cars[size_t(c)].get(); }

  // Cloud transport that answers at once with `cloudText` and records uploads.
  void SignIn(std::optional<std::string> cloudText) {
    locker->playCloudDataManager.isSignedIn = [] { return true; };
    // The callback runs inside the call, so Syncronise has finished its merge and upload when it
    // returns, and the tests can check the results on the next line.
    locker->playCloudDataManager.loadFromCloud = [cloudText](auto loaded) { loaded(cloudText); };
    locker->playCloudDataManager.saveToCloud = [this](const std::string& t) { uploads.push_back(t); };
    locker->refreshShop = [this] { ++shopRefreshes; };
  }
  // One character for each catalogue entry, in the order FreeShoes, MintShoes, GoldShoes,
  // LeafShirt, NeonShirt, TealPaint, OddPaint, so "0101000" means MintShoes and LeafShirt.
  // FreeShoes stays 0 until it is marked: being free to wear is not stored ownership.
  std::string Owned() { return locker->OwnedItemsText(); }

  // The store is declared before the engine because the engine is given a raw pointer to it:
  // members are destroyed in reverse order, so the engine goes first. The stage and locker
  // pointers own nothing; both objects belong to the engine's world.
  std::unique_ptr<eng::KeyValueStore> store;
  std::unique_ptr<eng::Engine> engine;
  eng::GameObject* stage = nullptr;
  Locker* locker = nullptr;
  std::vector<std::string> uploads;
  int shopRefreshes = 0;
};

TEST_F(LockerTest, TryingOnDressesOnlyTheLockerModelAndPaintsEveryVehicle) {
  locker->ApplyItem(*locker->sneakers[1]);
  EXPECT_EQ(MaterialOf(Child(Body(0), 0)), "SneakersMint");
  EXPECT_EQ(MaterialOf(Child(Body(0), 1)), "SneakersMint");  // both named parts
  EXPECT_EQ(MaterialOf(Child(Body(0), 2)), "Skin");
  EXPECT_EQ(MaterialOf(Child(Body(1), 0)), "Skin");  // the game's runner waits for the stored look
  locker->ApplyItem(*locker->car[0]);
  // Unlike clothes, paint reaches both cars at once. The item names just the body material,
  // NorrikCar1, and the doors' NorrikPortiere1 is looked up from it.
  for (int c : {0, 1}) {
    EXPECT_EQ(MaterialOf(Car(c)), "NorrikCar1");
    EXPECT_EQ(MaterialOf(Child(Car(c), 0)), "NorrikPortiere1");
    EXPECT_EQ(MaterialOf(Child(Car(c), 1)), "NorrikPortiere1");
  }
  locker->ApplyItem(*locker->car[1]);  // no door row: the doors keep what they have
  EXPECT_EQ(MaterialOf(Car(1)), "TankGold");
  EXPECT_EQ(MaterialOf(Child(Car(1), 0)), "NorrikPortiere1");
  EXPECT_FALSE(store->HasKey("configuration"));  // trying on stores nothing
}

TEST_F(LockerTest, StoredLookListsEveryPartButTheLastAndIsWornEverywhere) {
  locker->ApplyItem(*locker->tshirts[1]);
  // Reads the look off the stage model, stores it, then dresses the other body from it; until this
  // call the shirt was on Body(0) alone. The doors are not in the record because they follow from
  // the car material.
  locker->UpdateConfigurationFile();
  EXPECT_EQ(store->GetString("configuration"),
            R"({"bodyMaterials":["Skin","Skin","TShirtNeon","Skin"],"carMaterial":"NorrikCarDefault",)"
            R"("planeMaterial":"PlaneBody","tankMaterial":"TankBody"})");
  EXPECT_EQ(MaterialOf(Child(Body(1), 2)), "TShirtNeon");  // applied to the game's runner too
  EXPECT_EQ(MaterialOf(Child(Car(1), 0)), "NorrikPortiereDefault");
}

TEST_F(LockerTest, StoredConfigurationDropsTheInstanceSuffixAndFollowsTheDoorTable) {
  store->SetString(
      "configuration",
      R"j({"bodyMaterials":["Shoes (Instance)","Shoes","Skin (Instance) (Instance)"],)j"
      R"j("carMaterial":"NorrikCar1 (Instance)","planeMaterial":"PlaneSky","tankMaterial":"TankSnow"})j");
  // Three body names meet four dressable parts, so the fourth must stay as it was. The suffix is
  // removed however often it is repeated, and the doors are derived from the shortened name:
  // "NorrikCar1 (Instance)" becomes NorrikCar1, which gives NorrikPortiere1.
  locker->ApplyConfiguration();
  for (int b : {0, 1}) {
    EXPECT_EQ(MaterialOf(Child(Body(b), 0)), "Shoes");
    EXPECT_EQ(MaterialOf(Child(Body(b), 2)), "Skin");
    EXPECT_EQ(MaterialOf(Child(Body(b), 3)), "Skin");  // not listed: unchanged
  }
  for (int c : {0, 1}) {
    EXPECT_EQ(MaterialOf(Car(c)), "NorrikCar1");
    EXPECT_EQ(MaterialOf(Child(Car(c), 0)), "NorrikPortiere1");
    EXPECT_EQ(MaterialOf(Child(Car(c), 1)), "NorrikPortiere1");
  }
  EXPECT_EQ(MaterialOf(locker->planes[0].get()), "PlaneSky");
  EXPECT_EQ(MaterialOf(locker->tanks[0].get()), "TankSnow");
}

TEST_F(LockerTest, FirstStartStoresTheSceneLookAndBadRecordsChangeNothing) {
  // With no stored record, applying writes the current look instead of reading one. A record that
  // exists but can't be parsed is a different case: it is neither applied nor replaced.
  locker->ApplyConfiguration();
  const auto stored = game::LockerConfiguration::Parse(store->GetString("configuration"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->bodyMaterials.size(), 4u);  // five children, the rig left out

  for (const char* bad : {"not json", R"({"bodyMaterials":"Shoes"})", R"({"carMaterial":3})", "[]"}) {
    store->SetString("configuration", bad);
    locker->ApplyConfiguration();
    EXPECT_EQ(MaterialOf(Child(Body(0), 0)), "Skin") << bad;
    EXPECT_EQ(store->GetString("configuration"), bad);  // kept as it is, not overwritten
  }
  // A record for a model with more parts reaches neither the rig nor past the last child; names
  // that could leave the materials folder load nothing, and the part keeps its default.
  store->SetString("configuration", R"({"bodyMaterials":["Shoes","Shoes","Shoes","Shoes","Shoes","Shoes"],)"
                                    R"("carMaterial":"../Materials/NorrikCar1"})");
  locker->ApplyConfiguration();
  EXPECT_EQ(MaterialOf(Child(Body(0), 3)), "Shoes");
  EXPECT_EQ(Child(Body(0), 4)->GetComponent<eng::MeshRenderer>(), nullptr);
  EXPECT_EQ(MaterialOf(Car(0)), "NorrikCarDefault");
}

TEST_F(LockerTest, DoorPartsNamedLikeTheImportedModelTakeTwoSlots) {
  eng::GameObject* twin = Renderer("406_door_left", nullptr, "x");
  eng::GameObject* plain = Renderer("door_right", nullptr, "x");
  // The slot count depends on the part's name, not on the material: both parts get
  // NorrikPortiere2, yet just 406_door_left ends up with two slots.
  locker->ApplyMaterial(twin->GetComponent<eng::MeshRenderer>(), "NorrikPortiere2");
  locker->ApplyMaterial(plain->GetComponent<eng::MeshRenderer>(), "NorrikPortiere2");
  EXPECT_EQ(twin->GetComponent<eng::MeshRenderer>()->materialSlots, 2);
  EXPECT_EQ(plain->GetComponent<eng::MeshRenderer>()->materialSlots, 1);
  EXPECT_EQ(MaterialOf(twin), "NorrikPortiere2");
}

TEST_F(LockerTest, CloudRecordEncodesOwnershipByNameInCatalogueOrder) {
  Item::MarkOwned(*store, "MintShoes");
  Item::MarkOwned(*store, "LeafShirt");
  // The store's key for gems is "gem" while the record's member is "gems"; the distance is
  // "metric" in both.
  store->SetFloat("metric", 300.0f);
  store->SetInt("gem", 12);
  EXPECT_EQ(Owned(), "0101000");
  EXPECT_EQ(locker->LocalRecord().ToJson(), R"({"items":"0101000","metric":300.0,"gems":12})");
  // Renaming an item loses it: ownership is the name.
  locker->sneakers[1] = ItemAsset("MintShoesRenamed", R"(["sneaker1"])", "SneakersMint", 1);
  EXPECT_EQ(Owned(), "0001000");
}

TEST_F(LockerTest, RestoreAddsOwnershipAndKeepsTheLargerDistanceAndGems) {
  eng::GameObject* ui = world().CreateObject("UI");
  auto* manager = ui->AddComponent<game::UIManager>();
  auto* followers = world().CreateObject("Followers")->AddComponent<eng::Text>();
  manager->followersUI = {followers};
  locker->uiManager = manager;
  Item::MarkOwned(*store, "MintShoes");
  Item::MarkOwned(*store, "LeafShirt");
  store->SetFloat("metric", 300.0f);
  store->SetInt("gem", 12);

  // The larger value wins for each member by itself: 300 stays against 120.5, while 12 gems become
  // 40 from the same record. The text on screen follows the new gem count at once.
  EXPECT_TRUE(locker->Restore(R"({"items":"0000000","metric":120.5,"gems":40})"));
  EXPECT_EQ(Owned(), "0101000");  // nothing taken away
  EXPECT_FLOAT_EQ(store->GetFloat("metric"), 300.0f);
  EXPECT_EQ(store->GetInt("gem"), 40);
  EXPECT_EQ(followers->text, "40");
  EXPECT_TRUE(locker->Restore(R"({"items":"11111111111","metric":450.25,"gems":3})"));  // extra ignored
  EXPECT_EQ(Owned(), "1111111");
  EXPECT_FLOAT_EQ(store->GetFloat("metric"), 450.25f);
  EXPECT_EQ(store->GetInt("gem"), 40);
}

TEST_F(LockerTest, CloudMergeFailureCases) {
  struct Case {
    const char* name;
    std::optional<std::string> cloud;
    std::string ownedAfter;
    bool uploaded;
    int gemsAfter;
  };
  // Each case starts with MintShoes owned and 5 gems, so "0100000" with 5 means nothing was
  // merged. A failed load, an empty text or one without a colon counts as no record, and the local
  // state is uploaded. Text that has a colon but can't be read stops the merge before the upload,
  // so the cloud copy is not overwritten. In the short record, "101" adds bits 0 and 2 to the
  // local bit 1 and gives "1110000".
  const std::vector<Case> cases = {
      {"nothing saved yet", std::string(), "0100000", true, 5},
      {"load failed", std::nullopt, "0100000", true, 5},
      {"no colon: ignored, local state uploaded", std::string("{garbage}"), "0100000", true, 5},
      {"colon but unreadable: merge stops", std::string(R"({"items":"111", oops)"), "0100000", false, 5},
      {"wrong member type: merge stops", std::string(R"({"items":1111111})"), "0100000", false, 5},
      // A record written before items were appended: what it lacks is not owned, and the merge goes on.
      {"items short: the rest not owned, merge goes on",
       std::string(R"({"items":"101","metric":1,"gems":99})"), "1110000", true, 99},
      {"no items member: nothing owned, merge goes on", std::string(R"({"gems":99})"), "0100000", true, 99},
      {"whole record merged", std::string(R"({"items":"0010001","metric":1,"gems":99})"), "0110001", true,
       99},
  };
  for (const Case& c : cases) {
    store->DeleteAll();
    Item::MarkOwned(*store, "MintShoes");
    store->SetInt("gem", 5);
    uploads.clear();
    shopRefreshes = 0;
    SignIn(c.cloud);
    locker->Syncronise();
    EXPECT_EQ(Owned(), c.ownedAfter) << c.name;
    EXPECT_EQ(store->GetInt("gem"), c.gemsAfter) << c.name;
    ASSERT_EQ(uploads.size(), c.uploaded ? 1u : 0u) << c.name;
    EXPECT_EQ(shopRefreshes, c.uploaded ? 1 : 0) << c.name;
    if (c.uploaded) {
      const auto sent = game::Sync::Parse(uploads[0]);
      ASSERT_TRUE(sent) << c.name;
      EXPECT_EQ(sent->items, c.ownedAfter) << c.name;
      EXPECT_EQ(sent->gems, c.gemsAfter) << c.name;
    }
  }
}

// A catalogue entry that could not be read (an empty entry) holds its position: the items after it keep
// theirs, and its bit goes back to the cloud as it came; so do bits past the catalogue's end.
TEST_F(LockerTest, AnUnreadableItemKeepsItsPositionAndItsCloudBit) {
  locker->sneakers[1] = nullptr;  // MintShoes
  locker->UpdateAvailable();
  // The cloud text has eight bits for seven entries. With bit "1" it reads "01100001": position 1
  // is the unreadable entry, position 2 is GoldShoes, and the last lies past the catalogue. Both
  // values are tried so that a fixed answer for the empty entry can't pass.
  for (const char* bit : {"1", "0"}) {
    store->DeleteAll();
    uploads.clear();
    SignIn(std::string(R"({"items":")") + "0" + bit + "10000" + "1" + R"(","metric":1,"gems":3})");
    locker->Syncronise();
    EXPECT_EQ(Owned(), std::string("0") + bit + "10000") << bit;  // GoldShoes, not LeafShirt
    // The bit counts in the ownership text and is uploaded again, yet no key is written for it:
    // the empty entry has no name to store it under.
    EXPECT_FALSE(store->HasKey("MintShoes"));
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(game::Sync::Parse(uploads[0])->items, std::string("0") + bit + "100001") << bit;
  }
}

TEST_F(LockerTest, NotSignedInNeitherLoadsNorUploads) {
  int loads = 0;
  locker->playCloudDataManager.isSignedIn = [] { return false; };
  locker->playCloudDataManager.loadFromCloud = [&](auto) { ++loads; };
  locker->playCloudDataManager.saveToCloud = [&](const std::string& t) { uploads.push_back(t); };
  // The load counter and the upload list show that both calls check the sign-in before they touch
  // the transport.
  locker->Syncronise();
  locker->SaveItems();
  EXPECT_EQ(loads, 0);
  EXPECT_TRUE(uploads.empty());
  game::Locker unlinked;  // no transport at all counts as signed out
  EXPECT_FALSE(unlinked.playCloudDataManager.SignedIn());
}

TEST(SyncRecord, ReadsNumbersStrictlyAndNeverThrows) {
  const auto s = game::Sync::Parse(R"({"items":"0101","metric":120.5,"gems":40})");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->items, "0101");
  EXPECT_FLOAT_EQ(s->metric, 120.5f);
  EXPECT_EQ(s->gems, 40);
  EXPECT_EQ(s->ToJson(), R"({"items":"0101","metric":120.5,"gems":40})");
  // One bad member rejects the whole record. 3000000000 is above the signed 32-bit maximum of
  // 2147483647, 1e300 is beyond a float, and 10000001 is one above the metric limit. A float holds
  // that number and the limit itself exactly, so the boundary is sharp.
  for (const char* bad :
       {"", "{", R"({"gems":1.5})", R"({"gems":3000000000})", R"({"metric":"far"})", R"({"metric":1e300})",
        R"({"items":null,"gems":[1]})", "\"items\":\"1\"",
        // A best distance no run reaches, which the counter could not show, and deep nesting.
        R"({"metric":3.4e38})", R"({"metric":-1})", R"({"metric":10000001})"})
    EXPECT_FALSE(game::Sync::Parse(bad)) << bad;
  // A parser that recursed once for each bracket could run out of stack at this depth, so the text
  // has to be refused without going down into it.
  EXPECT_FALSE(
      game::Sync::Parse("{\"items\":\"1\",\"x\":" + std::string(70000, '[') + std::string(70000, ']') + "}"));
  EXPECT_FLOAT_EQ(game::Sync::Parse(R"({"metric":10000000})")->metric, game::Sync::kMaxMetric);
}

// ---- the panel ----

class LockerPanelTest : public LockerTest {
 protected:
  void SetUp() override {
    LockerTest::SetUp();
    eng::World& w = world();
    eng::GameObject* canvas = w.CreateObject("Canvas");
    canvas->AddComponent<eng::Canvas>();
    eng::GameObject* view = w.CreateObject("Submenu", &canvas->transform);
    view->AddComponent<eng::RectTransform>();
    auto* scroll = view->AddComponent<eng::ScrollRect>();
    eng::GameObject* content = w.CreateObject("Content", &view->transform);
    content->AddComponent<eng::RectTransform>();
    scroll->content = content;
    locker->submenu = scroll;
    locker->colors = {"Rarity/Basic", "Rarity/Common", "Rarity/Rare", "Rarity/Epic"};
    locker->buttonTemplate = eng::MakePrefab("LockerItem", [](eng::World& w, eng::Transform* parent) {
      eng::GameObject* b = w.CreateObject("LockerItem", parent);
      b->AddComponent<eng::RectTransform>();
      b->AddComponent<eng::Image>();
      b->AddComponent<game::LockerButton>();
      // The row fills these by position: child 0 receives the thumbnail and child 2 the words, so
      // the order must stay Picture, Frame, Label.
      for (const char* child : {"Picture", "Frame", "Label"})
        w.CreateObject(child, &b->transform)->AddComponent<eng::RectTransform>();
      b->transform.GetChild(0)->gameObject()->AddComponent<eng::Image>();
      b->transform.GetChild(2)->gameObject()->AddComponent<eng::Text>();
      return b;
    });
    tabs = w.CreateObject("Tabs", &canvas->transform);
    for (int i = 0; i < 7; ++i)
      w.CreateObject("LockerTab" + std::to_string(i), &tabs->transform)->AddComponent<game::LockerButton>();
  }

  // Skips inactive children because a second UpdateButtons leaves the old row in place, switched
  // off, until a frame has passed. Counting every child straight after the call would include
  // buttons that are on their way out.
  std::vector<eng::GameObject*> Buttons() {
    std::vector<eng::GameObject*> out;
    for (eng::Transform* t : locker->submenu->content->transform.children())
      if (t->gameObject()->activeSelf()) out.push_back(t->gameObject());
    return out;
  }

  // Angles read back in another equal form; the way the light shines is what counts.
  bool LightIs(glm::vec3 degrees) {
    // A pitch past 90 degrees can read back as other numbers: 122 equals 58 with the other two
    // angles turned by 180. Comparing directions avoids this, but leaves the roll about the
    // light's own axis unchecked.
    const glm::vec3 want = eng::EulerToQuat(degrees) * glm::vec3(0, 0, 1);
    return glm::distance(locker->lightning->transform.forward(), want) < 1e-4f;
  }

  eng::GameObject* tabs = nullptr;
};

TEST_F(LockerPanelTest, ButtonsForFreeAndOwnedItemsOnly) {
  Item::MarkOwned(*store, "GoldShoes");
  locker->UpdateButtons(0);
  const auto buttons = Buttons();
  ASSERT_EQ(buttons.size(), 2u);  // the free pair and the owned pair; MintShoes is for sale
  EXPECT_EQ(buttons[0]->name, "LockerItem0");
  EXPECT_EQ(buttons[0]->GetComponent<game::LockerButton>()->textAsset->name, "FreeShoes");
  EXPECT_EQ(buttons[0]->GetComponent<eng::Image>()->picture, "Rarity/Basic");
  EXPECT_EQ(Child(buttons[0], 0)->GetComponent<eng::Image>()->picture, "Shop/Thumbnails/Things/FreeShoes");
  EXPECT_EQ(Child(buttons[0], 2)->GetComponent<eng::Text>()->text, "Free Shoes");  // as words
  EXPECT_EQ(buttons[1]->GetComponent<game::LockerButton>()->textAsset->name, "GoldShoes");
  EXPECT_EQ(buttons[1]->GetComponent<eng::Image>()->picture, "");  // no thumbnail: no background either
  EXPECT_FLOAT_EQ(buttons[1]->transform.localPosition.x - buttons[0]->transform.localPosition.x, 280.0f);
  // 630 is 2 * 280 + 70: the width follows the two buttons shown, not the three entries in the
  // category.
  EXPECT_EQ(locker->submenu->content->GetComponent<eng::RectTransform>()->size, glm::vec2(630.0f, 300.0f));

  // An item bought since counts at once, and the old row goes.
  Item::MarkOwned(*store, "MintShoes");
  locker->UpdateButtons(0);
  EXPECT_EQ(Buttons().size(), 3u);
  engine->Step(1.0f / 60.0f);
  EXPECT_EQ(locker->submenu->content->transform.childCount(), 3);
}

TEST_F(LockerPanelTest, CategoriesShowTheirModelAndTurnTheLight) {
  locker->UpdateButtons(4);
  EXPECT_EQ(locker->selectedCategory, 4);
  EXPECT_TRUE(locker->CarRoot()->activeSelf());
  EXPECT_FALSE(Body(0)->activeSelf());
  EXPECT_FALSE(locker->planes[0]->activeSelf());
  EXPECT_FALSE(locker->TankRoot()->activeSelf());
  EXPECT_TRUE(LightIs({122.0f, -11.82f, 0.0f}));
  EXPECT_TRUE(Buttons().empty());  // no free car paint in this catalogue, none owned

  // The stage is left turned, as after a drag, so the check for 0 below shows that changing the
  // category resets it.
  stage->transform.SetLocalEulerAngles({0.0f, 75.0f, 0.0f});
  locker->UpdateButtons(5);
  EXPECT_TRUE(locker->planes[0]->activeSelf());
  EXPECT_FALSE(locker->CarRoot()->activeSelf());
  EXPECT_NEAR(stage->transform.localEulerAngles().y, 0.0f, 1e-3f);  // turned back to face the camera
  EXPECT_TRUE(LightIs({176.5f, -11.82f, 0.0f}));

  locker->UpdateButtons(-1);
  EXPECT_TRUE(Body(0)->activeSelf());
  EXPECT_EQ(locker->selectedCategory, -1);
}

TEST_F(LockerPanelTest, TabsOpenTheirPositionAndItemButtonsTryOn) {
  tabs->transform.GetChild(2)->gameObject()->GetComponent<game::LockerButton>()->OpenSubMenu();
  EXPECT_EQ(locker->selectedCategory, 2);  // pants
  tabs->transform.GetChild(1)->gameObject()->GetComponent<game::LockerButton>()->OpenSubMenu();
  Item::MarkOwned(*store, "NeonShirt");
  locker->UpdateButtons(1);
  const auto buttons = Buttons();
  ASSERT_EQ(buttons.size(), 1u);
  buttons[0]->GetComponent<game::LockerButton>()->Apply();
  EXPECT_EQ(MaterialOf(Child(Body(0), 2)), "TShirtNeon");
  // The index counts the category's entries, not the buttons: LeafShirt is not owned and has no
  // button, so button 0 is NeonShirt while index 0 is LeafShirt.
  locker->ApplyItem(0);  // by index in the selected category: LeafShirt
  EXPECT_EQ(MaterialOf(Child(Body(0), 2)), "TShirtLeaf");
}

// ---- the drag spin ----

TEST(LockerSwipesSpin, DragTurnsByFrameTimeCappedAndCoastsDown) {
  auto store = eng::MakeMemoryStore();
  eng::Engine engine(1, store.get());
  eng::World& w = engine.world();
  eng::GameObject* model = w.CreateObject("Model");
  auto* swipes = w.CreateObject("Drag")->AddComponent<game::LockerSwipes>();
  swipes->norrik = model;
  // Set by hand because no frame is stepped here: the handlers are called directly and scale the
  // turn by this value.
  w.time.deltaTime = 1.0f / 60.0f;
  auto at = [](float x) {
    eng::PointerEventData e;
    e.screenPosition = {x, 500.0f};
    return e;
  };
  auto yaw = [&] { return eng::QuatToEuler(model->transform.localRotation).y; };

  swipes->OnBeginDrag(at(100.0f));
  EXPECT_FALSE(swipes->coasting);
  // A move of 0.1 at 50 degrees per pixel and second, over 1/60 of a second, turns 0.083 degrees.
  // It is small enough to stay below the cap; the next move of 299.9 would turn about 250 and is
  // held to 10.
  swipes->OnDrag(at(100.1f));
  EXPECT_NEAR(yaw(), 0.1f * 50.0f / 60.0f, 1e-3f);  // about 0.083 degrees
  swipes->OnDrag(at(400.0f));                       // a fast flick
  EXPECT_FLOAT_EQ(swipes->spinSpeed, 10.0f);
  // spinSpeed has no sign, so it stays 10 on the way back; the direction comes from dragDelta. The
  // yaw goes from 10.083 back to 0.083.
  swipes->OnDrag(at(100.0f));  // and back: 10 degrees the other way
  EXPECT_FLOAT_EQ(swipes->dragDelta, -300.0f);
  EXPECT_NEAR(yaw(), 0.1f * 50.0f / 60.0f, 1e-3f);
  swipes->OnDrag(at(100.0f));  // no movement: the last speed stays, no turn
  EXPECT_FLOAT_EQ(swipes->spinSpeed, 10.0f);
  // Puts back the delta of the last real move, so that the coast after the release has a direction
  // to follow.
  swipes->dragDelta = -300.0f;

  swipes->OnEndDrag(at(100.0f));
  const float before = yaw();
  float expected = before;
  // The first Update turns by the full 10 degrees, and the speed then drops by 5 percent a call:
  // 10 * 0.95 = 9.5 and 9.5 * 0.95 = 9.025. Each turn is subtracted because the delta is negative.
  for (float s : {10.0f, 9.5f, 9.025f}) {
    swipes->Update();
    expected -= s;
    EXPECT_NEAR(std::fmod(yaw() - expected + 720.0f, 360.0f), 0.0f, 1e-2f);
  }
}

}  // namespace

namespace {

// The thumbnails tool's photo component: one item a second, each on its model when its picture is asked for.
TEST_F(LockerTest, PhotoTakerPutsOnEachItemAsItsPictureIsAsked) {
  std::vector<std::pair<std::string, std::string>> shots;  // picture path, what the model wore then
  auto* photos = world().CreateObject("Photos")->AddComponent<game::Phototakers>();
  photos->locker = locker;
  photos->items = locker->CatalogueInOrder();
  // The material is read inside the callback, so each pair shows what the model wore at the moment
  // of the request. A picture asked for before its item was put on would record the previous
  // material.
  photos->requestCapture = [&](const TextAsset& item, const std::string& path) {
    const bool car = item.name.find("Paint") != std::string::npos;
    shots.emplace_back(
        path, car ? MaterialOf(Car(0))
                  : MaterialOf(Child(Body(0), item.name.find("Shirt") != std::string::npos ? 2 : 0)));
  };
  // 480 steps are 8 seconds, which leaves a margin over six pictures a second apart, and the loop
  // still ends if `done` is not set.
  for (int i = 0; i < 60 * 8 && !photos->done; ++i) engine->Step(1.0f / 60.0f);
  const std::vector<std::pair<std::string, std::string>> want = {
      {"Things/FreeShoes.png", "Shoes"},
      {"Things/MintShoes.png", "SneakersMint"},
      {"Things/LeafShirt.png", "TShirtLeaf"},
      {"Things/NeonShirt.png", "TShirtNeon"},
      {"Things/TealPaint.png", "NorrikCar1"},
      {"Things/OddPaint.png", "TankGold"}};  // GoldShoes has no picture
  EXPECT_EQ(shots, want);
  EXPECT_TRUE(photos->done);
  EXPECT_GE(world().time.time, 6.0f - 1e-3f);  // a second apart
}

}  // namespace
