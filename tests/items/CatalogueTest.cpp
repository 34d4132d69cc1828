/*
 * Holds the item catalogue against everything it depends on. The shipped tests load the real
 * assets and compare item files with the materials, thumbnails, runner parts and stored keys they
 * refer to, so new content with a broken link fails here. The loader test instead writes a small
 * faulty catalogue to a temporary folder and reads both the returned lists and the log, since a
 * bad entry shows up as an empty slot plus a log line. The remaining tests give material text and
 * item names straight to the functions that interpret them.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/io/Assets.h"
#include "game/art/Palette.h"
#include "game/art/RunnerArt.h"
#include "game/items/Catalogue.h"
#include "game/items/ItemShop.h"
#include "game/items/Locker.h"
#include "game/items/Shop.h"
#include "game/items/ShopMaterials.h"

namespace {

using game::Catalogue;
using game::Item;

// The shipped catalogue: what the shop and the locker offer.
TEST(ShippedCatalogue, EveryCategoryHasFreeAndSaleItemsOverThreeRarities) {
  eng::Log log;
  const game::CategoryLists lists = Catalogue::Load(log);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty log.
  EXPECT_TRUE(log.Pending().empty()) << log.Pending().front();
  // Stored keys that share the store with item names.
  const std::set<std::string> keys = {"coin",
                                      "gem",
                                      "heart",
                                      "metric",
                                      "auto",
                                      "music",
                                      "sfx",
                                      "acceptTerms",
                                      "day",
                                      "OpenShop",
                                      "configuration",
                                      "skin",
                                      "Blue",
                                      "Red",
                                      "Green",
                                      game::Shop::kSkinInOutfitKey,
                                      game::ItemShop::kReturnFlagKey};
  std::set<std::string> names;
  std::set<int> rarities;
  int forSale = 0;
  for (int c = 0; c < Item::kCategoryCount; ++c) {
    int free = 0, sale = 0;
    for (const auto& file : lists[size_t(c)]) {
      const auto item = Item::Parse(file->text);
      ASSERT_TRUE(item) << file->name;
      EXPECT_EQ(item->Category(), c) << file->name;
      // The set spans all categories because ownership is stored under the item's name alone: two
      // items sharing a name would be bought together.
      EXPECT_TRUE(names.insert(file->name).second) << file->name << " is not unique";
      // rfind with position 0 can match only at the start, so this refuses any name beginning with
      // "acv" as well as the exact keys above.
      EXPECT_FALSE(keys.count(file->name) || file->name.rfind("acv", 0) == 0) << file->name;
      (item->importance == 0 ? free : sale)++;
      if (item->importance > 0) {
        rarities.insert(item->importance);
        EXPECT_GT(item->price, 0) << file->name;
      }
      EXPECT_LE(item->importance, 3) << file->name;  // four rarity backgrounds
      EXPECT_TRUE(game::ShopMaterials::Load(item->materialName)) << item->materialName;
      // The picture's own name follows the folder: the shop finds the locker button by it.
      ASSERT_TRUE(item->thumbnail) << file->name;
      const std::string& thumb = *item->thumbnail;
      ASSERT_NE(thumb.find('/'), std::string::npos);
      // Compares what follows the first slash, so a picture "car/Paint" belongs to the item
      // "Paint".
      EXPECT_EQ(thumb.substr(thumb.find('/') + 1), file->name);
      EXPECT_TRUE(std::filesystem::exists(eng::AssetPath("Shop/Thumbnails/" + thumb + ".png"))) << thumb;
      // Clothing names real parts of the runner.
      if (c <= 3)
        for (const auto& part : item->partName) {
          bool found = false;
          for (const auto& p : art::RunnerArt::Parts()) found |= p.node == part;
          EXPECT_TRUE(found) << file->name << " dresses " << part;
        }
    }
    // The locker lists free items without a purchase, so one per category keeps a new player's
    // rows from being empty.
    EXPECT_GE(free, 1) << Item::CategoryNames()[size_t(c)];
    EXPECT_GE(sale, 4) << Item::CategoryNames()[size_t(c)];
    forSale += sale;
  }
  // The default shop draws twenty deals, and a draw returns fewer when candidates run short;
  // thirty leaves room to spare.
  EXPECT_GE(forSale, 30);
  // Set equality works both ways: each of the three rarities must occur at least once, and no
  // other value may.
  EXPECT_EQ(rarities, (std::set<int>{1, 2, 3}));
  for (const char* card : {"Basic", "Common", "Rare", "Epic"})
    EXPECT_TRUE(
        std::filesystem::exists(eng::AssetPath(std::string("Shop/Thumbnails/Rarity/") + card + ".png")));
}

// The runner's and vehicles' own colours are stored in the configuration by name and loaded back
// from the shop's materials: each must be there, in the same colour, or a part would go blank.
TEST(ShippedCatalogue, ModelsStartInShopMaterialsOfTheirOwnColour) {
  std::vector<std::string> names = {"NorrikCarDefault", "NorrikPortiereDefault", "PlaneBody", "TankBody"};
  for (const auto& part : art::RunnerArt::Parts()) names.push_back(part.material);
  for (const std::string& name : names) {
    const eng::MaterialPtr m = game::ShopMaterials::Load(name);
    ASSERT_TRUE(m) << name;
    const glm::vec4 want = art::PaletteColor(name);
    // One hex step in a single channel is 1/255, about 0.0039, so this tolerance absorbs float
    // rounding but still catches a colour one step off. Alpha counts too.
    EXPECT_LT(glm::distance(m->color, want), 1e-3f) << name;
  }
  for (const char* car : {"NorrikCarDefault", "NorrikCar1", "NorrikCar2"})
    EXPECT_TRUE(game::ShopMaterials::Load(*game::Locker::DoorMaterial(car))) << car;
}

TEST(CatalogueFiles, BadFilesAreReportedAndLeftOutInTheirPlace) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto root =
      std::filesystem::temp_directory_path() / ("norrik_catalogue_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "Shop/Items/sneakers");
  std::filesystem::create_directories(root / "Shop/Items/car");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // loader reads it. It creates no folders, hence the two calls above.
  auto write = [&](const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; };
  // Only the first "Good" is usable. After it come invalid JSON, a file without partName, a name
  // with no file, a repeat, a sneaker that dresses a car part, and a name that climbs out of its
  // folder.
  write(
      "Shop/Items/Catalogue.json",
      R"({"sneakers":["Good","Broken","NoParts","Missing","Good","WrongShelf","../Escape"],"car":["Paint"]})");
  write("Shop/Items/sneakers/Good.json", R"({"partName":["sneaker1"],"materialName":"Shoes"})");
  write("Shop/Items/sneakers/Broken.json", "{ this is not json");
  write("Shop/Items/sneakers/NoParts.json", R"({"materialName":"Shoes"})");
  write("Shop/Items/sneakers/WrongShelf.json", R"({"partName":["Car"]})");
  write("Shop/Items/car/Paint.json", R"({"partName":["Car"],"materialName":"NorrikCar1"})");
  eng::Log log;
  const auto lists = Catalogue::LoadFrom(root.string(), log);
  // Each listed entry keeps its position (the cloud record counts them); what cannot be used is empty there.
  ASSERT_EQ(lists[0].size(), 7u);
  EXPECT_EQ(lists[0][0]->name, "Good");
  for (size_t i = 1; i < 7; ++i) EXPECT_EQ(lists[0][i], nullptr) << i;
  ASSERT_EQ(lists[4].size(), 1u);
  const auto all = Catalogue::InOrder(lists);
  // The flattened list keeps the empty slots: seven sneaker entries plus one car entry make 8,
  // which puts "Paint" at index 7.
  ASSERT_EQ(all.size(), 8u);
  EXPECT_EQ(all[7]->name, "Paint");
  for (const char* line :
       {"sneakers/Broken not valid JSON", "sneakers/NoParts no partName", "Missing is missing",
        "Good is listed twice", "WrongShelf dresses \"Car\"", "not a plain item name"})
    EXPECT_TRUE(log.Contains(line)) << line;
  std::filesystem::remove_all(root);
}

TEST(ShopMaterialFiles, ColourAndNameRules) {
  const auto m = game::ShopMaterials::Parse("Glass", R"({"color":"#80C0FF40","texture":"Stripes"})");
  ASSERT_TRUE(m);
  EXPECT_NEAR(m->color.x, 128.0f / 255.0f, 1e-6f);
  // The last hex pair is alpha: 0x40 is 64, and 64/255 is about 0.25, below full opacity, so the
  // material counts as transparent.
  EXPECT_NEAR(m->color.w, 64.0f / 255.0f, 1e-6f);
  EXPECT_TRUE(m->transparent);
  EXPECT_EQ(m->texture, "Stripes");
  // Each text breaks one rule: a colour word, five digits, letters outside hex, no colour at all,
  // broken JSON, and a texture that is not a string.
  for (const char* bad : {R"({"color":"red"})", R"({"color":"#12345"})", R"({"color":"#GG0000"})", "{}", "[",
                          R"({"color":"#FFFFFF","texture":1})"})
    EXPECT_FALSE(game::ShopMaterials::Parse("x", bad)) << bad;
  // A material's name becomes part of its file path, so separators, spaces, a trailing newline and
  // the empty name are all refused.
  for (const char* unsafe : {"", "../Shop/Items/car/RedCar", "a/b", "a b", "C:\\x", "Car\n"})
    EXPECT_FALSE(game::ShopMaterials::IsSafeName(unsafe)) << unsafe;
  eng::Log log;
  EXPECT_FALSE(game::ShopMaterials::Load("NoSuchPaint", &log));
  EXPECT_TRUE(log.Contains("Material not found: Shop/Materials/NoSuchPaint"));
}

}  // namespace

namespace {

TEST(ItemDisplayName, CatalogueNamesReadAsWords) {
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {
      {"CherryTank", "Cherry Tank"},
      {"KhakiShorts", "Khaki Shorts"},
      {"CoralTShirt", "Coral T-Shirt"},  // a one-letter word joins the next
      {"NeonUFO", "Neon UFO"},           // a run of capitals stays one word
      {"UFOCar", "UFO Car"},
      {"Car2", "Car 2"},
      {"Gold2Tank", "Gold 2 Tank"},
      {"Snow_Tank", "Snow Tank"},
      {"Tank", "Tank"},
      {"X", "X"},
      {"", ""},
  };
  // In "UFOCar" the run of capitals ends before the C, because a lowercase letter follows it. In
  // "Gold2Tank" the digit becomes a word of its own.
  for (const auto& c : cases) EXPECT_EQ(Item::DisplayName(c.name), c.shown) << c.name;
}

// Every shipped name comes out as capitalised words with nothing lost but the joins.
TEST(ItemDisplayName, ShippedNamesHaveNoCamelCaseLeft) {
  eng::Log log;
  for (const auto& list : Catalogue::Load(log))
    for (const auto& file : list) {
      const std::string shown = Item::DisplayName(file->name);
      std::string joined;
      for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == ' ' || shown[i] == '-') {
          // Stricter than DisplayName itself: a shipped "Car2" would read "Car 2" and fail here,
          // since a digit is not a capital. A separator at the very end fails too.
          EXPECT_TRUE(i + 1 < shown.size() && std::isupper(static_cast<unsigned char>(shown[i + 1])))
              << shown;
          continue;
        }
        if (i > 0 && std::isupper(static_cast<unsigned char>(shown[i]))) {
          // A capital right after a lowercase letter means a word break was missed.
          EXPECT_FALSE(std::islower(static_cast<unsigned char>(shown[i - 1]))) << shown;
        }
        joined += shown[i];
      }
      // Separators were skipped above, so "Coral T-Shirt" joins back to "CoralTShirt"; an
      // underscore in a shipped name would be lost and fail.
      EXPECT_EQ(joined, file->name);
    }
}

}  // namespace
