#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameSession.h"
#include "app/ScriptDriver.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "game/items/Item.h"
#include "game/items/Locker.h"
#include "tests/support/ScriptRun.h"

namespace {

// A player's way through the shop, played through the scripted driver on a real preferences file: coins,
// the shop, a preview, a purchase, the locker on the item's category, wearing it, a run, and a relaunch.
class ShopRunTest : public DriverFixture {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("norrik-shop-run-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::remove_all(dir);
    Launch();
  }
  void TearDown() override {
    driver.reset();
    session.reset();
    std::filesystem::remove_all(dir);
  }
  using DriverFixture::Launch;
  // A launch on the test's data folder.
  void Launch() {
    app::GameSession::Config c;
    c.seed = 4;
    c.echoLog = false;
    c.dataDir = dir.string();
    Launch(c);
  }

  std::filesystem::path dir;
};

TEST_F(ShopRunTest, BuyWearRunRelaunch) {
  Run("setpref coin int 1000");
  Run("tap ShopButton");
  Run("wait 0.5");
  nlohmann::json d = Dump();
  ASSERT_EQ(d["panel"], "shop");
  ASSERT_EQ(d["shop"]["deals"].size(), 20u) << "no time service: the default shop";
  const std::string item = d["shop"]["deals"][0];

  Run("tap Deal0");
  Run("wait 0.5");
  d = Dump();
  EXPECT_EQ(d["shop"]["previewItem"], item);
  EXPECT_TRUE(d["shop"]["previewOpen"].get<bool>());
  EXPECT_EQ(d["shop"]["list"][0], item);
  const std::string price = d["shop"]["price"];
  ASSERT_EQ(price.rfind("BUY FOR\n", 0), 0u);
  const int cost = std::stoi(price.substr(8));

  Run("tap BuyButton");
  d = Dump();
  EXPECT_EQ(d["prefs"]["coin"], 1000 - cost);
  EXPECT_EQ(d["prefs"][item], 1);
  EXPECT_EQ(d["shop"]["owned"], nlohmann::json::array({"Deal0"}));
  EXPECT_TRUE(d["log"].dump().find("shop: buy") != std::string::npos);

  // The locker, on the item's category: its button is there; trying it on and leaving wears it.
  Run("tap PreviewCloseButton");
  Run("tap ShopBackButton");
  Run("tap LockerButton");
  int tab = -1, button = -1;
  for (int i = 0; i < 7 && tab < 0; ++i) {
    Run("tap LockerTab" + std::to_string(i));
    const nlohmann::json items = Dump()["locker"]["items"];
    for (size_t k = 0; k < items.size(); ++k)
      if (items[k] == item) tab = i, button = int(k);
  }
  ASSERT_GE(tab, 0) << "the bought item has a locker button";
  Run("tap LockerItem" + std::to_string(button));
  Run("tap LockerBackButton");
  d = Dump();
  EXPECT_EQ(d["panel"], "menu");
  const std::string outfit = d["locker"]["configuration"].dump();

  Run("tap PlayButton");
  Run("wait 2");
  EXPECT_EQ(Dump()["panel"], "running");

  // A relaunch finds the item owned and worn.
  Launch();
  d = Dump();
  EXPECT_EQ(d["prefs"][item], 1);
  EXPECT_GE(d["prefs"]["coin"].get<int>(), 1000 - cost) << "coins of the run come on top";
  EXPECT_EQ(d["locker"]["configuration"].dump(), outfit);
  Run("wait 0.2");  // the runner puts on the stored outfit when it starts
  game::Locker* locker = session->world().FindObjectOfType<game::Locker>(true);
  ASSERT_NE(locker, nullptr);
  game::TextAssetPtr file;
  for (const auto& f : locker->CatalogueInOrder())
    if (f->name == item) file = f;
  ASSERT_NE(file, nullptr);
  const std::optional<game::Item> record = game::Item::Parse(file->text);
  ASSERT_TRUE(record);
  // Every runner and vehicle model of the scene wears the item's material where the item goes.
  int worn = 0;
  for (eng::MeshRenderer* r : session->world().FindObjectsOfType<eng::MeshRenderer>(true))
    if (r->material && r->material->name == record->materialName) ++worn;
  EXPECT_GE(worn, 2) << outfit;

  Run("tap ShopButton");
  Run("wait 0.5");
  d = Dump();
  EXPECT_EQ(d["shop"]["deals"][0], item);
  EXPECT_EQ(d["shop"]["owned"], nlohmann::json::array({"Deal0"}));
}

}  // namespace
