#include <gtest/gtest.h>

#include "engine/services/KeyValueStore.h"
#include "game/items/ItemShop.h"
#include "game/items/Locker.h"
#include "game/items/Sync.h"
#include "game/runner/Norrik.h"
#include "game/services/ACVManager.h"
#include "game/services/ServiceIds.h"
#include "tests/support/GameFixture.h"

namespace {

using game::ACVManager;

// When the game merges its progress with the cloud, and what a merge does to local progress.
class CloudMergeTest : public ServicesGameFixture {
 protected:
  game::Norrik* Runner() { return Find<game::Norrik>("Norrik"); }
  game::Locker* TheLocker() { return world().FindObjectOfType<game::Locker>(true); }
  // A merge is a load (an open and a read) followed by an upload (an open and a commit).
  int Loads() const { return services->reads; }
};

TEST_F(CloudMergeTest, SignedInRunnerStartMergesFiveSecondsLaterOnEveryStart) {
  services->signedIn = true;
  Boot();
  EXPECT_TRUE(world().log.Contains("Sunt autentificat in scena cu norrik"));
  for (int start = 1; start <= 3; ++start) {
    Seconds(4.9f);
    EXPECT_EQ(Loads(), start - 1) << "merged early after start " << start;
    Seconds(0.3f);
    EXPECT_EQ(Loads(), start) << "no merge after start " << start;
    Frames(6);
    EXPECT_EQ(services->commits, start);
    world().scenes.LoadScene("Game");  // what Restart does
    Frames(1);
  }
  EXPECT_FALSE(ACVManager::shared(world()).restoredFromStart);
  // The upload is the local record.
  ASSERT_TRUE(services->payload);
  EXPECT_EQ(*services->payload, TheLocker()->LocalRecord().ToJson());
}

TEST_F(CloudMergeTest, SignedOutRunnerStartSignsInThenMerges) {
  Boot();
  EXPECT_EQ(services->signIns, 1);
  Frames(2);
  EXPECT_TRUE(world().log.Contains("Incerc sa fac restore din scena cu norrik"));
  EXPECT_TRUE(ACVManager::shared(world()).restoredFromStart);
  Seconds(5.1f);
  EXPECT_EQ(Loads(), 1);
  // From now on every start signs in again before its merge.
  world().scenes.LoadScene("Game");
  Frames(2);
  EXPECT_EQ(services->signIns, 2);
  Seconds(5.1f);
  EXPECT_EQ(Loads(), 2);
}

TEST_F(CloudMergeTest, AFailedSignInAtStartMergesNothing) {
  services->signInAnswer = FakeGameServices::SignInAnswer::Fail;
  Boot();
  Seconds(6.0f);
  EXPECT_EQ(services->opens, 0);
  EXPECT_FALSE(ACVManager::shared(world()).restoredFromStart);
}

// A record from before items were appended to the catalogue is shorter: it owns nothing past its end,
// and the rest of the merge (distance, gems, the upload) goes on.
TEST_F(CloudMergeTest, CloudProgressIsMergedIntoLocalProgress) {
  for (const bool shortRecord : {false, true}) {
    SetUp();
    services->signedIn = true;
    prefs->SetFloat("metric", 300.0f);
    prefs->SetInt("gem", 12);
    Boot();
    const size_t catalogue = TheLocker()->CatalogueInOrder().size();
    const std::string cloudItems(shortRecord ? catalogue - 5 : catalogue, '1');
    const std::string items = cloudItems + std::string(catalogue - cloudItems.size(), '0');
    services->payload = game::Sync{cloudItems, 120.5f, 40}.ToJson();
    Seconds(5.5f);
    EXPECT_EQ(prefs->GetFloat("metric"), 300.0f) << shortRecord;
    EXPECT_EQ(prefs->GetInt("gem"), 40) << shortRecord;
    EXPECT_EQ(TheLocker()->OwnedItemsText(), items) << shortRecord;
    EXPECT_EQ(services->payload, (game::Sync{items, 300.0f, 40}.ToJson())) << shortRecord;
  }
}

// Cut short, garbage, or not text at all: reported in the log, and no local progress changes.
TEST_F(CloudMergeTest, ABrokenCloudFileChangesNoLocalProgress) {
  struct Case {
    std::string payload, logged;
    bool uploadsLocal;  // a text with no record at all is replaced by the local state
  };
  const Case cases[] = {
      {R"({"items":"0110","metric":9)", "Cloud record not readable", false},
      {"\x13\x88garbage without fields", "holds no progress record", true},
      {std::string("{\"items\":\"\xFF\xFE\",\"metric\":1e9,\"gems\":999999"), "not UTF-8", false},
  };
  for (const Case& c : cases) {
    SetUp();
    services->signedIn = true;
    prefs->SetFloat("metric", 50.0f);
    prefs->SetInt("gem", 7);
    Boot();
    const std::string owned = TheLocker()->OwnedItemsText();
    services->payload = c.payload;
    Seconds(5.5f);
    EXPECT_TRUE(world().log.Contains(c.logged)) << c.payload;
    EXPECT_EQ(prefs->GetFloat("metric"), 50.0f) << c.payload;
    EXPECT_EQ(prefs->GetInt("gem"), 7) << c.payload;
    EXPECT_EQ(TheLocker()->OwnedItemsText(), owned) << c.payload;
    EXPECT_EQ(services->commits, c.uploadsLocal ? 1 : 0) << c.payload;
  }
}

TEST_F(CloudMergeTest, DeathMergesThenReportsTheRoundedBestAndTheFollowers) {
  struct Case {
    float metric;
    int64_t reported;
  };
  const Case cases[] = {{2.5f, 2}, {3.5f, 4}, {1234.49f, 1234}, {3e12f, INT32_MAX}};
  for (const Case& c : cases) {
    SetUp();
    services->signedIn = true;
    prefs->SetFloat("metric", c.metric);
    prefs->SetInt("gem", 250);
    Boot();
    Seconds(6.0f);  // the start's merge is done
    const int loads = Loads();
    game::Norrik* n = Runner();
    n->BeginRun();
    Frames(2);
    n->Die();
    Seconds(3.4f);
    EXPECT_EQ(Loads(), loads);
    EXPECT_TRUE(services->scoreReports.empty());
    Seconds(0.2f);
    EXPECT_EQ(Loads(), loads + 1);  // the merge comes first
    ASSERT_EQ(services->scoreReports.size(), 1u);
    EXPECT_EQ(services->scoreReports[0].first, c.reported) << c.metric;
    EXPECT_EQ(services->scoreReports[0].second, game::ServiceIds::Game().leaderboardAndroid);
    EXPECT_EQ(services->progressReports.size(), 2u);  // 250 followers: milestones 0 and 1
    EXPECT_TRUE(world().log.Contains("Reporting the subscribers"));
  }
}

TEST_F(CloudMergeTest, APurchaseMergesHalfASecondLaterWithTheItemOwned) {
  services->signedIn = true;
  prefs->SetInt("acceptTerms", 1);
  Boot();
  Seconds(6.0f);  // the start's merge is done
  const int loads = Loads();
  auto* shop = world().FindObjectOfType<game::ItemShop>(true);
  ASSERT_NE(shop, nullptr);
  const std::vector<game::TextAssetPtr> catalogue = TheLocker()->CatalogueInOrder();
  shop->currentPreviewItem = catalogue.back();  // what the buy button buys
  shop->Buy();
  Seconds(0.4f);
  EXPECT_EQ(Loads(), loads);
  Seconds(0.3f);
  EXPECT_EQ(Loads(), loads + 1);
  Frames(6);
  ASSERT_TRUE(services->payload);
  const auto record = game::Sync::Parse(*services->payload);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->items.back(), '1');
}

TEST_F(CloudMergeTest, BestDistanceFromTheLeaderboardOnlyGrows) {
  Boot();
  services->scores = {};
  Runner()->RestoreAchievments();
  Frames(2);
  EXPECT_TRUE(world().log.Contains("No scores loaded"));
  EXPECT_FALSE(prefs->HasKey("metric"));

  services->scores = {40, 900, 300};
  prefs->SetFloat("metric", 500.0f);
  Runner()->RestoreAchievments();
  Frames(2);
  EXPECT_EQ(prefs->GetFloat("metric"), 900.0f);
  services->scores = {10};
  Runner()->RestoreAchievments();
  Frames(2);
  EXPECT_EQ(prefs->GetFloat("metric"), 900.0f);
}

}  // namespace
