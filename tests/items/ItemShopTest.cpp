#include <gtest/gtest.h>

#include <ctime>
#include <set>

#include "engine/audio/AudioSource.h"
#include "engine/services/Analytics.h"
#include "engine/services/Clock.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiTree.h"
#include "game/items/DealGenerator.h"
#include "game/items/Item.h"
#include "game/items/ItemShop.h"
#include "game/items/Locker.h"
#include "game/items/LockerButton.h"
#include "game/items/LockerConfiguration.h"
#include "game/items/MyListBank.h"
#include "game/items/TimeManager.h"
#include "game/ui/CircularList.h"
#include "game/ui/PopupManager.h"
#include "tests/support/GameFixture.h"

namespace {

// The device's clock at a fixed instant; local time is UTC.
class FixedClock : public eng::Clock {
 public:
  double now = 1767225600.0 + 14 * 86400.0 + 10 * 3600.0;  // 2026-01-15 10:00:00
  double UnixNow() const override { return now; }
  std::optional<eng::LocalDateTime> ToLocal(double s) const override {
    const std::time_t t = std::time_t(s);
    std::tm tm{};
    if (!gmtime_r(&t, &tm)) return std::nullopt;
    return eng::LocalDateTime::FromTm(tm);
  }
};

// Keeps the names of the analytics events sent.
class RecordingAnalytics : public eng::Analytics {
 public:
  std::vector<std::string> events;
  void Track(const std::string& event, const nlohmann::ordered_json&) override { events.push_back(event); }
  size_t sentCount() const override { return events.size(); }
  size_t queuedCount() const override { return 0; }
};

// The text a deal card's price tag shows: the price, or OWNED in its place.
std::string TagText(eng::GameObject* card) {
  eng::Transform* tag = card->transform.GetChild(2);
  for (int k = 0; tag && k < tag->childCount(); ++k) {
    eng::GameObject* o = tag->GetChild(k)->gameObject();
    if (auto* t = o->GetComponent<eng::Text>(); t && o->activeSelf()) return t->text;
  }
  return "";
}

class ItemShopTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    UseClock();
  }
  void UseClock() {
    world().SetService<eng::Clock>(&clock);
    world().SetService<eng::Analytics>(&analytics);
  }
  // A relaunch: process state back as at application start, the scene built afresh, the store kept.
  void Relaunch() {
    Boot(1);
    UseClock();
  }
  game::ItemShop* shop() { return Find<game::ItemShop>("ItemShop"); }
  std::vector<std::string> DealNames() {
    std::vector<std::string> names;
    for (const auto& d : shop()->textAsset) names.push_back(d->name);
    return names;
  }
  // The sellable catalogue in catalogue order.
  std::vector<game::TextAssetPtr> Candidates() {
    std::vector<game::TextAssetPtr> out;
    for (const auto& f : shop()->locker->CatalogueInOrder())
      if (auto item = game::Item::Parse(f->text); item && item->importance != 0) out.push_back(f);
    return out;
  }
  std::vector<std::string> ExpectedDeals(int day) {
    const auto candidates = Candidates();
    std::vector<std::string> names;
    for (int i : game::DealGenerator::Draw(int(candidates.size()), day))
      names.push_back(candidates[size_t(i)]->name);
    return names;
  }
  game::Item ItemOf(const game::TextAssetPtr& f) { return *game::Item::Parse(f->text); }
  int CountLog(const std::string& text) {
    int n = 0;
    for (const std::string& line : world().log.Drain()) n += line.find(text) != std::string::npos;
    return n;
  }
  // Opens the shop from the menu and waits out the (failing, no service configured) fetch.
  void OpenShop() {
    Tap("ShopButton");
    Frames(20);
    analytics.events.clear();  // the failed fetch's own event
  }
  // The element lies wholly inside the locker's row view (what the row shows).
  bool InView(eng::GameObject* o) {
    const glm::vec2 screen{1080.0f, 1920.0f};
    eng::Rect r, view;
    if (!eng::ResolveRect(o, screen, r) || !eng::ResolveRect(world().Find("Submenu"), screen, view))
      return false;
    return r.w > 0 && r.x >= view.x && r.x + r.w <= view.x + view.w && r.y >= view.y &&
           r.y + r.h <= view.y + view.h;
  }
  game::TextAssetPtr FirstDealOf(int category) {
    for (const auto& d : shop()->textAsset)
      if (ItemOf(d).Category() == category) return d;
    return nullptr;
  }

  FixedClock clock;
  RecordingAnalytics analytics;
};

TEST_F(ItemShopTest, WithoutADayTheDefaultShopShowsTwentyDealsOfSeedTen) {
  OpenShop();
  EXPECT_TRUE(world().log.Contains("Making a web request for shop:"));
  EXPECT_EQ(game::TimeManager::shared(world()).day, -1);
  EXPECT_EQ(DealNames(), ExpectedDeals(-1));
  EXPECT_EQ(shop()->todayDealsInfoText->text, "DEFAULT\n SHOP");
  const auto* grid = shop()->forSaleButtons->GetComponent<eng::RectTransform>();
  EXPECT_EQ(grid->size, glm::vec2(900.0f, 4295.0f));
  ASSERT_NE(world().Find("Deal19"), nullptr);
  EXPECT_EQ(world().Find("Deal20"), nullptr);
  EXPECT_FALSE(prefs->HasKey("day"));
}

TEST_F(ItemShopTest, ADayFetchedEarlierTodayIsReusedUntilTheNextLaunch) {
  // As after a good fetch today: the stored day and today's day of the month.
  prefs->SetInt("day", 42);
  game::TimeManager::shared(world()).lastDayUpdate = 15;
  OpenShop();
  EXPECT_TRUE(world().log.Contains("shop: cheie si lastday == day"));
  EXPECT_FALSE(world().log.Contains("Making a web request for shop:"));
  EXPECT_EQ(DealNames(), ExpectedDeals(42));
  EXPECT_EQ(shop()->todayDealsInfoText->text, "TODAY'S\n DEALS");
  EXPECT_EQ(shop()->forSaleButtons->GetComponent<eng::RectTransform>()->size, glm::vec2(900.0f, 2220.0f));

  // Another day of the month: fetch again.
  clock.now += 86400.0;
  world().log.Drain();
  Tap("ShopBackButton");
  Tap("ShopButton");
  EXPECT_TRUE(world().log.Contains("Making a web request for shop:"));

  // A relaunch forgets the last fetch, so the first opening fetches whatever the store says.
  prefs->SetInt("day", 42);
  Relaunch();
  Tap("ShopButton");
  EXPECT_TRUE(world().log.Contains("Making a web request for shop:"));
}

// The flag reopens the shop after a scene load, and the day is decided as for any opening: a day fetched
// earlier today in this launch is reused; a stored day from before (yesterday's, or another launch's) is
// fetched anew, never shown as today's deals.
TEST_F(ItemShopTest, TheOpenShopFlagReopensTheShopAndFetchesLikeTheMenu) {
  struct Case {
    const char* what;
    int lastDayUpdate;  // day of the month of this launch's last good fetch; the clock says the 15th
    bool fetches;
  };
  for (const Case& c : {Case{"fetched earlier today", 15, false}, Case{"fetched yesterday", 14, true},
                        Case{"not fetched in this launch", -1, true}}) {
    SCOPED_TRACE(c.what);
    // The achievements service clears the flag once per launch, so it only counts when set during one:
    // set it, then reload the game scene as the shop's own return does. The booted scene starts first, or
    // its own trigger would take the flag before the reload.
    Frames(1);
    prefs->SetInt("day", 200);
    prefs->SetInt("OpenShop", 1);
    prefs->SetInt("acceptTerms", 1);
    game::TimeManager::shared(world()).lastDayUpdate = c.lastDayUpdate;
    world().log.Drain();
    world().scenes.LoadScene("Game");
    Frames(2);
    UseClock();
    EXPECT_TRUE(world().log.Contains("open shop:"));
    EXPECT_EQ(prefs->GetInt("OpenShop", -1), 0);
    EXPECT_TRUE(world().Find("ItemShopPanel"));
    EXPECT_EQ(world().log.Contains("Making a web request for shop:"), c.fetches);
    if (!c.fetches) {
      EXPECT_EQ(game::TimeManager::shared(world()).day, 200);
      EXPECT_EQ(DealNames(), ExpectedDeals(200));
    }
    // Consumed: the next load stays on the menu.
    world().scenes.LoadScene("Game");
    Frames(2);
    EXPECT_EQ(world().Find("ItemShopPanel"), nullptr);
  }
}

// With the shop open at local midnight, the deals change with the day: the shop asks for the new day.
TEST_F(ItemShopTest, AtLocalMidnightTheOpenShopTakesTheNewDaysDeals) {
  clock.now = 1767225600.0 + 14 * 86400.0 + 86398.0;  // 2026-01-15 23:59:58
  prefs->SetInt("day", 15);
  game::TimeManager::shared(world()).lastDayUpdate = 15;
  OpenShop();
  ASSERT_EQ(DealNames(), ExpectedDeals(15));
  world().log.Drain();
  Frames(30);
  EXPECT_FALSE(world().log.Contains("Making a web request for shop:")) << "not before midnight";
  clock.now += 3.0;
  Frames(20);
  EXPECT_EQ(shop()->flagText->text, "23:59:58");
  EXPECT_TRUE(world().log.Contains("Making a web request for shop:"));
  EXPECT_NE(DealNames(), ExpectedDeals(15)) << "yesterday's deals are gone";
  world().log.Drain();
  Frames(30);
  EXPECT_FALSE(world().log.Contains("Making a web request for shop:")) << "once per new day";
}

TEST_F(ItemShopTest, GoingBackToTheShopStoresItsFlagAndReloadsIntoTheShop) {
  Frames(2);
  world().log.Drain();
  shop()->GoBackToShopV2();
  Frames(3);
  UseClock();
  EXPECT_TRUE(world().log.Contains("open shop:")) << "the reloaded scene opens the shop";
  EXPECT_EQ(prefs->GetInt(game::ItemShop::kReturnFlagKey, 0), 1);
  EXPECT_EQ(world().scenes.activeSceneName(), "Game");
  EXPECT_NE(world().Find("ItemShopPanel"), nullptr);
  EXPECT_EQ(prefs->GetInt("OpenShop", -1), 0);
}

TEST_F(ItemShopTest, BuyingWithExactlyThePriceLeavesNoCoinsAndGrantsTheItem) {
  OpenShop();
  Tap("Deal0");
  const game::TextAssetPtr deal = shop()->textAsset[0];
  const game::Item item = ItemOf(deal);
  EXPECT_EQ(shop()->currentPreviewItem, deal);
  EXPECT_EQ(shop()->price->text, "BUY FOR\n" + std::to_string(item.price));
  prefs->SetInt("coin", item.price);
  world().log.Drain();
  analytics.events.clear();  // only what the purchase sends
  Tap("BuyButton");
  EXPECT_EQ(prefs->GetInt("coin", -1), 0);
  EXPECT_TRUE(game::Item::IsOwned(*prefs, deal->name));
  EXPECT_EQ(CountLog("shop: buy"), 1);
  EXPECT_EQ(analytics.events, std::vector<std::string>{deal->name}) << "one event, named after the item";
  // Worn from now on: the stored outfit has the item's material.
  const auto config = game::LockerConfiguration::Parse(prefs->GetString("configuration"));
  ASSERT_TRUE(config);
  const std::string wanted = item.materialName;
  const bool worn = config->carMaterial == wanted || config->planeMaterial == wanted ||
                    config->tankMaterial == wanted ||
                    std::count(config->bodyMaterials.begin(), config->bodyMaterials.end(), wanted) > 0;
  EXPECT_TRUE(worn) << prefs->GetString("configuration");
  // The rebuilt grid shows the deal as owned, and the coin counters say 0.
  Frames(1);
  eng::Transform* found = shop()->forSaleButtons->transform.Find("Deal0");  // under the hidden deals view
  ASSERT_NE(found, nullptr);
  eng::GameObject* button = found->gameObject();
  EXPECT_TRUE(button->transform.GetChild(3) != nullptr);
  EXPECT_FALSE(button->transform.GetChild(3)->gameObject()->activeSelf());
  EXPECT_EQ(TagText(button), "OWNED") << "an owned deal shows OWNED instead of its price";
  EXPECT_EQ(TagText(shop()->forSaleButtons->transform.Find("Deal1")->gameObject()),
            std::to_string(ItemOf(shop()->textAsset[1]).price));
  EXPECT_EQ(world().Find("ShopCoins")->transform.GetChild(3)->gameObject()->GetComponent<eng::Text>()->text,
            "0");

  // An item is never sold twice, even while the preview still shows it.
  prefs->SetInt("coin", item.price);
  shop()->currentPreviewItem = deal;
  shop()->AttemptBuy();
  EXPECT_EQ(prefs->GetInt("coin", -1), item.price);
  EXPECT_EQ(analytics.events.size(), 1u);
}

// After BUY the preview stays on the item bought, shown as owned, so a second tap buys nothing; once the
// player moves the list it goes on among the deals not owned, from the neighbour the move asked for.
TEST_F(ItemShopTest, AfterBuyingThePreviewStaysOnTheItemUntilTheListMoves) {
  struct Case {
    const char* button;
    int neighbour;  // of the bought entry in the list before the purchase: +1 the next, -1 the one before
  };
  for (const Case& c : {Case{"PreviewNextButton", 1}, Case{"PreviewPrevButton", -1}}) {
    SCOPED_TRACE(c.button);
    for (const auto& d : shop() ? shop()->textAsset : std::vector<game::TextAssetPtr>{})
      prefs->DeleteKey(d->name);
    OpenShop();
    Tap("Deal4");
    Frames(2);
    game::ItemShop* s = shop();
    const game::TextAssetPtr bought = s->textAsset[4];
    const std::vector<int> before = s->myListBank->contents;
    const game::TextAssetPtr neighbour =
        s->textAsset[size_t(before[(before.size() + size_t(c.neighbour)) % before.size()])];
    prefs->SetInt("coin", 1000);
    Tap("BuyButton");
    EXPECT_TRUE(s->boughtAudioSource->isPlaying()) << "the purchase is heard";
    Frames(15);  // a double click, 250 ms apart
    EXPECT_EQ(s->currentPreviewItem, bought);
    EXPECT_EQ(s->price->text, "OWNED");
    Tap("BuyButton");
    Frames(15);
    EXPECT_EQ(prefs->GetInt("coin"), 1000 - ItemOf(bought).price) << "one purchase only";
    int owned = 0;
    for (const auto& d : s->textAsset) owned += game::Item::IsOwned(*prefs, d->name);
    EXPECT_EQ(owned, 1);
    EXPECT_EQ(s->currentPreviewItem, bought);

    Tap(c.button);
    Frames(40);
    EXPECT_EQ(s->currentPreviewItem, neighbour);
    EXPECT_EQ(s->price->text, "BUY FOR\n" + std::to_string(ItemOf(neighbour).price));
    EXPECT_EQ(std::count(s->myListBank->contents.begin(), s->myListBank->contents.end(), 4), 0)
        << "the owned deal has left the list";
    Tap("PreviewCloseButton");
    Tap("ShopBackButton");
  }
}

TEST_F(ItemShopTest, ShortOfCoinsTheShopSaysSoAndNothingElseChanges) {
  OpenShop();
  Tap("Deal1");
  const game::TextAssetPtr deal = shop()->textAsset[1];
  prefs->SetInt("coin", ItemOf(deal).price - 1);
  const std::string outfit = prefs->GetString("configuration");
  const auto before = prefs->Entries();
  analytics.events.clear();
  Tap("BuyButton");
  Frames(1);
  EXPECT_EQ(prefs->GetInt("coin"), ItemOf(deal).price - 1);
  EXPECT_FALSE(game::Item::IsOwned(*prefs, deal->name));
  EXPECT_EQ(prefs->GetString("configuration"), outfit);
  EXPECT_EQ(prefs->Entries().size(), before.size());
  EXPECT_FALSE(world().log.Contains("shop: buy"));
  EXPECT_TRUE(analytics.events.empty());
  const auto popups = game::PopupManager::OpenPopups(world());
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].title, "Oops..");
  EXPECT_EQ(popups[0].message, "Not enough Deviriruded!\n\nGo buy some!");
  EXPECT_EQ(popups[0].picture, std::optional<std::string>("UI/Arrow"));
  // The coins come to the front of the panel.
  eng::GameObject* coins = world().Find("ShopCoins");
  EXPECT_EQ(coins->transform.GetSiblingIndex(), coins->transform.parent()->childCount() - 1);
}

TEST_F(ItemShopTest, OwnedDealsOpenTheLockerInsteadOfThePreview) {
  OpenShop();
  const game::TextAssetPtr deal = shop()->textAsset[2];
  game::Item::MarkOwned(*prefs, deal->name);
  const float restY = shop()->locker->submenu->content->transform.localPosition.y;
  Tap("Deal2");
  EXPECT_EQ(shop()->currentPreviewItem, nullptr);
  EXPECT_EQ(world().Find("ItemShopPanel"), nullptr);
  EXPECT_EQ(shop()->locker->selectedCategory, ItemOf(deal).Category());
  EXPECT_TRUE(world().log.Contains("CLICKEDDeal2"));
  // Once the locker's row has settled, it moves so the item's button comes into place.
  Frames(2);
  eng::GameObject* row = shop()->locker->submenu->content.get();
  int index = -1;
  for (int i = 0; i < row->transform.childCount(); ++i) {
    auto* b = row->transform.GetChild(i)->gameObject()->GetComponent<game::LockerButton>();
    if (b && b->textAsset && b->textAsset->name == deal->name) index = i;
  }
  ASSERT_GE(index, 0) << "the owned item has a locker button";
  EXPECT_EQ(row->transform.localPosition.x, float(190 - 280 * index));
  // The row keeps its height in its view: the item's button is seen, and so is every tab's row after.
  EXPECT_EQ(row->transform.localPosition.y, restY);
  EXPECT_TRUE(InView(row->transform.GetChild(index)->gameObject())) << "the tapped item is in sight";
  for (int tab = 0; tab < 7; ++tab) {
    SCOPED_TRACE("tab " + std::to_string(tab));
    Tap("LockerTab" + std::to_string(tab));
    Frames(1);
    eng::GameObject* first = world().Find("LockerItem0");
    ASSERT_NE(first, nullptr) << "every category has a free item";
    EXPECT_TRUE(InView(first));
  }
}

TEST_F(ItemShopTest, ThePreviewShowsTheModelOfTheItemsKind) {
  OpenShop();
  game::ItemShop* s = shop();
  eng::GameObject* body = s->bodies[0].get();
  const game::TextAssetPtr clothing = FirstDealOf(0) ? FirstDealOf(0) : FirstDealOf(1);
  game::TextAssetPtr vehicle = FirstDealOf(4);
  if (!vehicle) vehicle = FirstDealOf(5);
  if (!vehicle) vehicle = FirstDealOf(6);
  ASSERT_TRUE(clothing && vehicle) << "the default shop has clothes and vehicles";
  s->PreviewItem(vehicle);
  EXPECT_FALSE(body->activeSelf());
  s->PreviewItem(clothing);
  EXPECT_TRUE(body->activeSelf());
  EXPECT_EQ(s->currentPreviewItem, clothing);
  // The clothing's parts wear its material; the same item again changes nothing.
  const game::Item item = ItemOf(clothing);
  eng::Transform* part = body->transform.Find(item.partName[0]);
  ASSERT_NE(part, nullptr);
  ASSERT_NE(part->gameObject()->GetComponent<eng::MeshRenderer>()->material, nullptr);
  s->price->text = "unchanged";
  s->PreviewItem(clothing);
  EXPECT_EQ(s->price->text, "unchanged");
}

TEST_F(ItemShopTest, TheListStartsFromThePressedDealAndSkipsOwnedOnes) {
  OpenShop();
  game::ItemShop* s = shop();
  game::MyListBank* bank = s->myListBank.get();
  // Deals A, B, C, D with B owned and C pressed: C, then A, then D.
  s->textAsset.resize(4);
  game::Item::MarkOwned(*prefs, s->textAsset[1]->name);
  s->enteredPreivewItem = s->textAsset[2];
  bank->Refresh();
  EXPECT_EQ(bank->contents, (std::vector<int>{2, 0, 3}));
  for (const auto& d : s->textAsset) game::Item::MarkOwned(*prefs, d->name);
  bank->Refresh();
  EXPECT_TRUE(bank->contents.empty());
}

TEST_F(ItemShopTest, TheCentreOfTheListIsThePreviewedDeal) {
  OpenShop();
  Tap("Deal3");
  Frames(2);
  game::ItemShop* s = shop();
  EXPECT_EQ(s->currentPreviewItem, s->textAsset[3]);
  Tap("PreviewNextButton");
  Frames(40);
  // The next entry: the unowned deals in falling order after the pressed one.
  EXPECT_EQ(s->currentPreviewItem, s->textAsset[2]);
}

// The list's names are whole wherever they show: the boxes peeking in at the screen's edges show none,
// at rest and while the list moves.
// Cards and the preview's list show names as words; the deals stay catalogue names underneath.
TEST_F(ItemShopTest, CardsAndThePreviewShowNamesAsWords) {
  OpenShop();
  const auto deals = shop()->textAsset;
  ASSERT_FALSE(deals.empty());
  for (size_t i = 0; i < deals.size(); ++i) {
    eng::GameObject* card = world().Find("Deal" + std::to_string(i));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->transform.GetChild(0)->gameObject()->GetComponent<eng::Text>()->text,
              game::Item::DisplayName(deals[i]->name));
  }
  Tap("Deal0");
  Frames(2);
  std::set<std::string> shown, expected;
  for (const auto& d : deals) expected.insert(game::Item::DisplayName(d->name));
  for (int k = 0; k < 5; ++k)
    if (eng::GameObject* box = world().Find("DealBox" + std::to_string(k)))
      if (const eng::Text* name = box->transform.Find("Name")->gameObject()->GetComponent<eng::Text>();
          !name->text.empty())
        shown.insert(name->text);
  ASSERT_FALSE(shown.empty());
  for (const std::string& s : shown) EXPECT_TRUE(expected.count(s)) << s;
  EXPECT_EQ(DealNames()[0], deals[0]->name);
}

// The mouse wheel scrolls the deals where the pointer is over them, and nothing elsewhere.
TEST_F(ItemShopTest, TheWheelScrollsTheDealsUnderThePointer) {
  OpenShop();
  eng::GameObject* grid = shop()->forSaleButtons.get();
  auto* events = world().GetService<eng::EventSystem>();
  auto wheelOver = [&](const char* name, float notches) {
    eng::Rect r;
    EXPECT_TRUE(eng::ResolveRect(world().Find(name), events->screenSize(), r)) << name;
    eng::InputEvent e;
    e.kind = eng::InputEvent::Kind::Wheel;
    const glm::vec2 at = events->ToScreen(r.center());
    e.x = at.x, e.y = at.y, e.wheel = notches;
    engine->QueueInput(e);
    Frames(1);
    return grid->transform.localPosition.y;
  };
  const float top = grid->transform.localPosition.y;
  EXPECT_FLOAT_EQ(wheelOver("DealsScroll", 2.0f), top + 2.0f * eng::EventSystem::kWheelStep);
  EXPECT_FLOAT_EQ(wheelOver("DealsTitle", 2.0f), top + 2.0f * eng::EventSystem::kWheelStep) << "not over it";
  EXPECT_FLOAT_EQ(wheelOver("DealsScroll", -1.0f), top + eng::EventSystem::kWheelStep);
  EXPECT_FLOAT_EQ(wheelOver("DealsScroll", -10.0f), top) << "held at the top";
}

TEST_F(ItemShopTest, TheListShowsNoNameCutByTheScreensEdge) {
  OpenShop();
  Tap("Deal3");
  const glm::vec2 screen{1080.0f, 1920.0f};
  auto check = [&] {
    int shown = 0;
    for (int k = 0; k < 5; ++k) {
      eng::GameObject* box = world().Find("DealBox" + std::to_string(k));
      if (!box) continue;
      eng::GameObject* nameObject = box->transform.Find("Name")->gameObject();
      const eng::Text* name = nameObject->GetComponent<eng::Text>();
      if (name->color.w <= 0.0f || name->text.empty()) continue;
      ++shown;
      eng::Rect r;
      ASSERT_TRUE(eng::ResolveRect(nameObject, screen, r));
      EXPECT_GE(r.x, 0.0f) << name->text;
      EXPECT_LE(r.x + r.w, screen.x) << name->text;
    }
    EXPECT_GE(shown, 1) << "the centre's name shows";
  };
  Frames(2);
  check();
  Tap("PreviewNextButton");
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    check();
  }
}

// The countdown text is built only while the shop shows it, and follows the clock there; the shop's
// report reads the time left whether shown or not.
TEST_F(ItemShopTest, TheCountdownIsBuiltOnlyWhileTheShopShowsIt) {
  Frames(2);
  eng::Text* countdown = shop()->flagText.get();
  ASSERT_NE(countdown, nullptr);
  ASSERT_FALSE(countdown->isActiveAndEnabled());
  EXPECT_EQ(countdown->text, "00:00:00");
  EXPECT_EQ(shop()->Countdown(), "13:59:59");

  OpenShop();
  EXPECT_EQ(countdown->text, "13:59:59");
  clock.now += 61.0;
  Frames(1);
  EXPECT_EQ(countdown->text, "13:58:58");
  EXPECT_EQ(shop()->Countdown(), "13:58:58");
}

TEST(ItemShopRules, CountdownAndGridHeight) {
  struct Case {
    int h, m, s;
    const char* text;
  };
  for (const Case& c : {Case{23, 59, 59, "00:00:00"}, Case{0, 0, 0, "23:59:59"}, Case{12, 30, 5, "11:29:54"}})
    EXPECT_EQ(game::ItemShop::CountdownText(c.h, c.m, c.s), c.text);
  EXPECT_EQ(game::ItemShop::ForSaleHeight(10), 2220.0f);
  EXPECT_EQ(game::ItemShop::ForSaleHeight(20), 4295.0f);
  EXPECT_EQ(game::ItemShop::ForSaleHeight(1), 560.0f);
}

}  // namespace
