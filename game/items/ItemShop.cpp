/*
 * Runs the shop from opening to purchase. Press either uses the stored day number at once or asks
 * the TimeManager for a new one, and PopulateButtons then draws the deals for that day and builds
 * their cards. PreviewItem shows a deal on the shop's models and records it in currentPreviewItem,
 * which AttemptBuy charges for and Buy grants. Update keeps the countdown running and calls Press
 * again when the local day changes while the countdown is in view.
 */
#include "game/items/ItemShop.h"

#include <filesystem>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/io/Assets.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/RectTransform.h"
#include "game/items/DealGenerator.h"
#include "game/items/Locker.h"
#include "game/items/MyListBank.h"
#include "game/items/ShopButton.h"
#include "game/items/ShopMaterials.h"
#include "game/items/TimeManager.h"
#include "game/services/MixpanelManager.h"
#include "game/ui/PopupManager.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {

const glm::vec4 kOopsRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr float kSaveDelay = 0.5f;  // seconds from a purchase to the cloud merge
constexpr float kFetchDelay = 0.1f;

void SetActive(const eng::Handle<eng::GameObject>& o, bool active) {
  if (eng::GameObject* g = o.get()) g->SetActive(active);
}

eng::GameObject* Parent(eng::GameObject* o) {
  eng::Transform* p = o ? o->transform.parent() : nullptr;
  return p ? p->gameObject() : nullptr;
}

}  // namespace

eng::LocalDateTime ItemShop::LocalNow() const {
  const eng::Clock* c = world().GetService<eng::Clock>();
  return (c ? c->LocalNow() : std::nullopt).value_or(eng::LocalDateTime{});
}

bool ItemShop::IsOwned(const TextAsset& file) const {
  return Item::IsOwned(world().prefs(), file.name);
}

// The car root is two levels above the first shell, while the tank root is one level above the
// first tank. Parent passes null through, so a shorter hierarchy gives null.
eng::GameObject* ItemShop::CarRoot() const {
  return cars.empty() ? nullptr : Parent(Parent(cars[0].get()));
}

eng::GameObject* ItemShop::TankRoot() const {
  return tanks.empty() ? nullptr : Parent(tanks[0].get());
}

std::string ItemShop::ThumbnailPicture(const std::string& thumbnail) {
  return thumbnail.empty() ? "" : ExistingPicture("Shop/Thumbnails/" + thumbnail);
}

// The file may exist under the exact name or with ".png" added; either way the name comes back as
// it was given. The error_code overloads report a failed lookup as false instead of throwing.
std::string ItemShop::ExistingPicture(const std::string& picture) {
  if (picture.empty()) return "";
  std::error_code ec;
  const std::string path = eng::AssetPath(picture);
  if (std::filesystem::is_regular_file(path, ec) || std::filesystem::is_regular_file(path + ".png", ec))
    return picture;
  return "";
}

std::string ItemShop::Background(int importance) const {
  const Locker* l = locker.get();
  if (!l || importance < 0 || size_t(importance) >= l->colors.size()) return "";
  return ExistingPicture(l->colors[size_t(importance)]);
}

// Integer division rounds an odd deal up to a row of its own: 5 deals make 3 rows and 2 gaps, 1200
// + 30 + 160 = 1390. For 0 deals both divisions give 0 and only the margins of 160 remain.
float ItemShop::ForSaleHeight(int n) {
  return float(400 * ((n + 1) / 2) + 15 * ((n - 1) / 2) + 160);
}

// 22:15:30 gives "01:44:29". Midnight reads "23:59:59" and the day's last second "00:00:00", so 24
// hours are never shown. Clamping keeps each field at two digits, so a second of 60 gives "00" and
// not a minus sign.
std::string ItemShop::CountdownText(int hour, int minute, int second) {
  auto two = [](int v) {
    v = v < 0 ? 0 : v > 99 ? 99 : v;
    return std::string{char('0' + v / 10), char('0' + v % 10)};
  };
  return two(23 - hour) + ":" + two(59 - minute) + ":" + two(59 - second);
}

void ItemShop::Press() {
  eng::World& w = world();
  eng::KeyValueStore& prefs = w.prefs();
  w.log.Debug("On enable pe shop:");
  const int today = LocalNow().day;
  // Set before either way out of this method. Update compares it with the clock, and a stale value
  // would make it call Press again on every frame.
  dealsDay_ = today;
  // Reopened after a scene load (the results' SHOP): the flag is consumed, and the day is decided as for
  // any opening, so a stored day from an earlier date never shows as today's deals.
  if (prefs.HasKey("OpenShop") && prefs.GetInt("OpenShop") == 1) {
    prefs.SetInt("OpenShop", 0);
    w.log.Debug("open shop:");
  }
  // The stored day is used only when it exists, is not the -1 that stands for an unknown day, and
  // was last updated today.
  if (!prefs.HasKey("day") || prefs.GetInt("day") == -1 ||
      TimeManager::shared(world()).lastDayUpdate != today) {
    w.log.Debug(std::to_string(TimeManager::shared(world()).lastDayUpdate) + " " + std::to_string(today));
    w.log.Debug("Making a web request for shop:");
    ++TimeManager::shared(world()).currenAttempNumber;
    if (eng::GameObject* tmObject = w.Find("TimeManager"))
      if (TimeManager* tm = tmObject->GetComponent<TimeManager>()) SetActive(tm->loadingTimer, true);
    if (eng::GameObject* grid = forSaleButtons.get())
      for (eng::Transform* child : grid->transform.children()) w.Destroy(child->gameObject());
    // The list is emptied along with its cards, so the deals of another day are not left in it
    // while the new day is awaited. This branch draws nothing itself; PopulateButtons fills both
    // again.
    textAsset.clear();
    if (TimeManager* tm = timeManager.get()) tm->UpdateDay(kFetchDelay);
    return;
  } else {
    w.log.Debug(std::to_string(today));
    // PopulateButtons takes the day from the shared TimeManager and not from the store, so it has
    // to be put there first.
    TimeManager::shared(world()).day = prefs.GetInt("day");
    w.log.Debug("shop: cheie si lastday == day");
  }
  PopulateButtons();
}

// Rebuilds the whole grid, also after a purchase. Owned items stay among the candidates, so with
// the same day and catalogue the draw repeats itself and buying a deal changes its card without
// reshuffling the others.
void ItemShop::PopulateButtons() {
  eng::World& w = world();
  eng::GameObject* grid = forSaleButtons.get();
  if (grid)
    for (eng::Transform* child : grid->transform.children()) w.Destroy(child->gameObject());

  // Candidates and their records, read once for this draw.
  std::vector<TextAssetPtr> candidates;
  // Grows in step with candidates, so one drawn index finds both the file and its record.
  // Unreadable files and basic items enter neither list.
  std::vector<Item> records;
  if (Locker* l = locker.get())
    for (const TextAssetPtr& file : l->CatalogueInOrder())
      if (std::optional<Item> item = file ? Item::Parse(file->text) : std::nullopt;
          item && item->importance != 0) {
        candidates.push_back(file);
        records.push_back(std::move(*item));
      }

  const int day = TimeManager::shared(world()).day;
  if (eng::Text* t = todayDealsInfoText.get()) t->text = day == -1 ? "DEFAULT\n SHOP" : "TODAY'S\n DEALS";
  if (eng::GameObject* tmObject = w.Find("TimeManager"))
    if (TimeManager* tm = tmObject->GetComponent<TimeManager>()) SetActive(tm->loadingTimer, false);

  // With a known day and 7 candidates this returns 7 picks and the log line below reports the
  // shortage. The rest of the method therefore counts from the picks and not from the wanted
  // number.
  const std::vector<int> picks = DealGenerator::Draw(int(candidates.size()), day);
  const int wanted = day == -1 ? DealGenerator::kDefaultDeals : DealGenerator::kDayDeals;
  if (int(picks.size()) < wanted)
    w.log.Info("shop: only " + std::to_string(picks.size()) + " items for sale, " + std::to_string(wanted) +
               " deals wanted");
  std::vector<TextAssetPtr> deals;
  deals.reserve(picks.size());
  for (int i : picks) deals.push_back(candidates[size_t(i)]);

  const int n = int(deals.size());
  // Without a grid or a template no cards are made, but the deals are still stored at the end. The
  // template's children are found by position: 0 the name, 1 the picture, 2 the price tag, 3 a
  // marker hidden on owned deals.
  for (int i = 0; i < n && grid && buttonTemplate; ++i) {
    const TextAssetPtr& deal = deals[size_t(i)];
    const Item& item = records[size_t(picks[size_t(i)])];
    eng::GameObject* b = w.Instantiate(buttonTemplate, &grid->transform);
    b->name = "Deal" + std::to_string(i);
    b->SetActive(true);
    b->transform.localScale = glm::vec3(1.0f);
    if (ShopButton* sb = b->GetComponent<ShopButton>()) sb->textAsset = deal;
    if (eng::Transform* label = b->transform.GetChild(0))
      if (auto* text = label->gameObject()->GetComponent<eng::Text>())
        text->text = Item::DisplayName(deal->name);
    if (eng::Transform* pic = b->transform.GetChild(1)) {
      if (auto* img = pic->gameObject()->GetComponent<eng::Image>()) {
        img->picture = ThumbnailPicture(item.thumbnail.value_or(""));
        img->color.w = img->picture.empty() ? 0.0f : 1.0f;  // no picture: no blank square either
      }
      pic->localScale = glm::vec3(0.75f);
    }
    const bool owned = IsOwned(*deal);
    // Of the tag's children, number 2 is active only on an owned deal and the others only on one
    // still for sale. The price is written in both cases, hidden or not.
    if (eng::Transform* tag = b->transform.GetChild(2)) {
      if (eng::Transform* label = tag->GetChild(0))
        if (auto* text = label->gameObject()->GetComponent<eng::Text>())
          text->text = std::to_string(item.price);
      // An owned deal's tag says so instead of asking a price: the price and its coin give way.
      for (int k = 0; k < tag->childCount(); ++k)
        tag->GetChild(k)->gameObject()->SetActive((k == 2) == owned);
    }
    if (auto* img = b->GetComponent<eng::Image>()) img->picture = Background(item.importance);
    // n is the final number of deals, so each pass sets the same size; 10 deals give 900 by 2220.
    if (auto* rt = grid->GetComponent<eng::RectTransform>()) rt->size = {kForSaleWidth, ForSaleHeight(n)};
    if (owned)
      if (eng::Transform* marker = b->transform.GetChild(3)) marker->gameObject()->SetActive(false);
  }
  // Moved only now, because the loop above still refers to entries of deals.
  textAsset = std::move(deals);
}

void ItemShop::ApplyMaterial(eng::MeshRenderer* renderer, const std::string& materialName) {
  if (!renderer) return;
  // Through the locker, so a material that does not load leaves the part in its default as there.
  if (Locker* l = locker.get()) {
    l->ApplyPartMaterial(renderer, materialName);
    return;
  }
  // Without a locker there is no record of what the part wore by default, so the loaded result is
  // used as it comes.
  renderer->material = ShopMaterials::Load(materialName, &world().log);
  renderer->materialSlots = 1;
}

// Shows one of the four models and hides the others. When the target is already showing it returns
// early, which leaves the rotation of its parent alone; the rotation is reset only when the model
// changes.
void ItemShop::UpdateLockerPart(eng::GameObject* target) {
  if (!target) return;
  eng::GameObject* body = bodies.empty() ? nullptr : bodies[0].get();
  eng::GameObject* plane = planes.empty() ? nullptr : planes[0].get();
  eng::GameObject* roots[] = {body, TankRoot(), CarRoot(), plane};
  bool known = false;
  for (eng::GameObject* r : roots) known |= r == target;
  if (known && target->activeSelf()) return;
  for (eng::GameObject* r : roots)
    if (r) r->SetActive(false);
  target->SetActive(true);
  if (eng::GameObject* p = Parent(target)) p->transform.localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// Puts the stored outfit back before it dresses the new item, so two clothes tried one after the
// other do not mix. The same item, compared by name, is ignored when it is already in the preview.
void ItemShop::PreviewItem(const TextAssetPtr& file) {
  if (!file || (currentPreviewItem && currentPreviewItem->name == file->name)) return;
  eng::World& w = world();
  // Undo earlier previews on the runner: back to the stored outfit.
  if (std::optional<LockerConfiguration> config =
          LockerConfiguration::Parse(w.prefs().GetString(Locker::kConfigurationKey))) {
    // The position in the stored list is the child index on the body, and each runner model gets
    // the same list.
    for (size_t k = 0; k < config->bodyMaterials.size(); ++k)
      for (const auto& body : bodies)
        if (eng::GameObject* b = body.get())
          if (eng::Transform* part = b->transform.GetChild(int(k)))
            ApplyMaterial(part->gameObject()->GetComponent<eng::MeshRenderer>(),
                          LockerConfiguration::StripInstance(config->bodyMaterials[k]));
  }
  const std::optional<Item> item = Item::Parse(file->text);
  if (!item || item->partName.empty()) {
    w.log.Info("shop: cannot preview " + file->name);
    return;
  }
  eng::GameObject* body = bodies.empty() ? nullptr : bodies[0].get();
  if (body)
    for (const std::string& part : item->partName)
      for (eng::Transform* child : body->transform.children())
        if (child->gameObject()->name == part)
          ApplyMaterial(child->gameObject()->GetComponent<eng::MeshRenderer>(), item->materialName);

  Locker* l = locker.get();
  // Painting goes through the locker's ApplyMaterial, which also sets the number of material slots
  // from the object's name; without a locker no vehicle is painted. "NorrikCar2" puts
  // "NorrikPortiere2" on children 0 and 1, while a paint without a door entry leaves the doors as
  // they are.
  auto paint = [&](const std::vector<eng::Handle<eng::GameObject>>& models, bool doors) {
    for (const auto& m : models) {
      eng::GameObject* o = m.get();
      if (!o || !l) continue;
      l->ApplyMaterial(o->GetComponent<eng::MeshRenderer>(), item->materialName);
      if (!doors) continue;
      const std::optional<std::string> door = Locker::DoorMaterial(item->materialName);
      if (!door) continue;
      for (int d = 0; d < 2; ++d)
        if (eng::Transform* t = o->transform.GetChild(d))
          l->ApplyMaterial(t->gameObject()->GetComponent<eng::MeshRenderer>(), *door);
    }
  };
  // The first part name alone picks the model. Whatever is not one of the three vehicle words
  // counts as clothing and shows the runner, already dressed above.
  const std::string& first = item->partName[0];
  if (first == "Tank") {
    UpdateLockerPart(TankRoot());
    paint(tanks, false);
  } else if (first == "Plane") {
    UpdateLockerPart(planes.empty() ? nullptr : planes[0].get());
    paint(planes, false);
  } else if (first == "Car") {
    UpdateLockerPart(CarRoot());
    paint(cars, true);
  } else {
    UpdateLockerPart(body);
  }
  // Recorded only once the item has been read and shown, so buying works on the item the player
  // saw last.
  currentPreviewItem = file;
  if (eng::Image* p = preview.get()) {
    p->picture = ThumbnailPicture(item->thumbnail.value_or(""));
    p->color.w = p->picture.empty() ? 0.0f : 1.0f;
    if (eng::GameObject* frame = Parent(p->gameObject()))
      if (auto* bg = frame->GetComponent<eng::Image>()) bg->picture = Background(item->importance);
  }
  if (eng::Text* t = price.get())
    t->text = IsOwned(*file) ? kOwnedText : "BUY FOR\n" + std::to_string(item->price);
}

// Checks and charges for the previewed item; the granting itself is left to the click of the buy
// button. The file is parsed again here, so the price comes from the catalogue and not from the
// text on screen.
void ItemShop::AttemptBuy() {
  if (!currentPreviewItem) return;
  eng::World& w = world();
  eng::KeyValueStore& prefs = w.prefs();
  const std::optional<Item> item = Item::Parse(currentPreviewItem->text);
  if (!item) return;
  // Once every deal is owned the preview stays on the last one bought: it is never sold twice.
  if (IsOwned(*currentPreviewItem)) {
    w.log.Info("shop: " + currentPreviewItem->name + " is owned already");
    return;
  }
  const int coins = prefs.GetInt("coin", 0);
  // An exact amount is enough: 300 coins buy an item of 300 and leave 0. The balance cannot fall
  // below zero past this test.
  if (coins < item->price) {
    if (eng::AudioSource* s = attmeptBuyAudioSource.get()) s->Play();
    ShowShortOfCoins();
    // Done after the popup is created, since only then can the coin be placed after it among the
    // children of a common parent.
    if (eng::GameObject* h = highlightCoin.get()) h->transform.SetAsLastSibling();
    return;
  }
  // Copied before the button's handlers run, so the item tracked below is the one paid for,
  // whatever they do to the preview.
  const std::string name = currentPreviewItem->name;
  if (eng::Button* b = animatedBuyButton.get()) b->Invoke();
  // Worked out from the balance read before the click, so a handler of that click must not change
  // "coin" itself: the write below would replace its value.
  const int left = coins - item->price;
  prefs.SetInt("coin", left);
  if (UIManager* ui = uiManager.get()) {
    ui->UpdateCoins(std::to_string(left));
    ui->UpdateFollowers(std::to_string(prefs.GetInt("gem", 0)));
  }
  MixpanelManager::TrackItem(world(), name);
}

void ItemShop::ShowShortOfCoins() {
  UIManager* ui = uiManager.get();
  eng::GameObject* canvas = PopupManager::CanvasOf(ui ? ui->itemShopPanel.get() : nullptr);
  if (PopupManager* popups = popupManager.get())
    popups->CreatePopup("Oops..", "Not enough Deviriruded!\n\nGo buy some!", canvas, kOopsRed,
                        arrow.empty() ? std::nullopt : std::optional<std::string>(arrow));
}

// Grants the previewed item without touching the coins, which AttemptBuy takes. The item is also
// put on at once, because the locker stores it as part of the current look.
void ItemShop::Buy() {
  if (!currentPreviewItem) return;
  eng::World& w = world();
  w.log.Debug("shop: buy");
  if (Locker* l = locker.get()) l->UpdateConfigurationFile(*currentPreviewItem);
  // Has to come before PopulateButtons, which asks the store which cards are owned, and before the
  // delayed cloud save, which reads ownership from the same store.
  Item::MarkOwned(w.prefs(), currentPreviewItem->name);
  Invoke(&ItemShop::SaveItemsToCloud, kSaveDelay);
  PopulateButtons();
  // The purchase shows: the price line turns to OWNED with a sound, and the preview stays on the item
  // bought until the player moves the list (a second tap on BUY never buys the next deal).
  if (eng::Text* t = price.get()) t->text = kOwnedText;
  if (eng::AudioSource* s = boughtAudioSource.get()) s->Play();
  if (MyListBank* bank = myListBank.get()) bank->KeepInPlace(currentPreviewItem);
}

void ItemShop::SaveItemsToCloud() {
  if (Locker* l = locker.get()) l->Syncronise();
}

// Both flags go into the store before the load starts. Press sets "OpenShop" back to 0, so one
// request opens the shop once.
void ItemShop::GoBackToShopV2() {
  eng::KeyValueStore& prefs = world().prefs();
  prefs.SetInt(kReturnFlagKey, 1);
  // The reloaded scene opens the shop again (the shop trigger reads this flag).
  prefs.SetInt("OpenShop", 1);
  StartRoutine(LoadGame());
}

eng::Routine ItemShop::LoadGame() {
  // The coroutine holds the operation for as long as it waits, so isDone stays readable from frame
  // to frame.
  const std::shared_ptr<eng::AsyncOperation> op = world().scenes.LoadSceneAsync("Game");
  while (!op->isDone) co_await eng::NextFrame{};
}

void ItemShop::Update() {
  if (currentPreviewItem)
    if (MyListBank* bank = myListBank.get(); bank && bank->gameObject()->activeInHierarchy()) bank->Refresh();
  // The countdown is built only while it shows, and only when its second changes.
  eng::Text* t = flagText.get();
  // The test for a new day also lies behind this return. A day that changes while the countdown is
  // hidden is noticed by the next Press instead.
  if (!t || !t->isActiveAndEnabled()) return;
  const eng::LocalDateTime now = LocalNow();
  // Local midnight passed with the deals in view: the new day's deals replace them.
  if (dealsDay_ != -1 && now.day != dealsDay_) {
    world().log.Debug("shop: a new day");
    Press();
  }
  // 22:15:30 gives 80130. No time of day gives the initial -1, so the first pass writes the text.
  const int second = (now.hour * 60 + now.minute) * 60 + now.second;
  if (second == countdownShown_) return;
  countdownShown_ = second;
  t->text = CountdownText(now.hour, now.minute, now.second);
}

std::string ItemShop::Countdown() const {
  const eng::LocalDateTime now = LocalNow();
  return CountdownText(now.hour, now.minute, now.second);
}

}  // namespace game
