#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/art/ModelSpawner.h"
#include "game/art/RunnerArt.h"
#include "game/art/VehicleArt.h"
#include "game/effects/GrowShrink.h"
#include "game/effects/Spin.h"
#include "game/items/DealBox.h"
#include "game/items/ItemShop.h"
#include "game/items/Locker.h"
#include "game/items/MyListBank.h"
#include "game/items/Preview.h"
#include "game/items/ShopButton.h"
#include "game/items/ShopTriggerListener.h"
#include "game/items/TimeManager.h"
#include "game/runner/Norrik.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneSound.h"
#include "game/scenes/SceneUi.h"
#include "game/scenes/UiPalette.h"
#include "game/ui/CircularList.h"
#include "game/ui/PopupManager.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {

using namespace sceneui;

// ---- Scene values of the item shop ----

const glm::vec4 kShopBackground{0.16f, 0.12f, 0.30f, 1.0f};
const glm::vec4 kChip{0.05f, 0.07f, 0.16f, 0.55f};
const glm::vec4 kCardTint{0.93f, 0.93f, 0.98f, 1.0f};  // a deal's card under its rarity picture
const glm::vec4 kGlow{1.00f, 0.90f, 0.45f, 1.0f};

// Layout, canvas units on the 1080 x 1920 reference. Every button at least 44 CSS pixels on a 390-pixel-wide
// phone (122 canvas units); texts at least 14 (39 canvas units).
constexpr float kMargin = 36.0f;
constexpr float kCardFont = 40.0f;     // deal names, their stickers, the countdown's caption
constexpr float kArrowWidth = 124.0f;  // the preview list's arrows
constexpr float kBackSize = 150.0f;
constexpr float kChipWidth = 280.0f, kChipHeight = 100.0f;
constexpr float kTitleFont = 80.0f;
constexpr float kDealSize = 400.0f, kDealGap = 15.0f;
constexpr float kGridTop = 40.0f, kGridBottom = 120.0f;  // the grid's 160 of margins
constexpr glm::vec2 kScrollSize{960.0f, 1410.0f};
constexpr float kScrollBottom = 40.0f;
constexpr float kPreviewFrame = 300.0f;
constexpr glm::vec2 kBuySize{560.0f, 180.0f};
constexpr float kBuyY = 640.0f;
constexpr float kListY = 330.0f;
constexpr int kListBoxes = 5;
constexpr float kListSpacing = 290.0f;
constexpr float kListWidth = 1080.0f;  // the reference canvas's width
constexpr float kBoxSize = 240.0f;
constexpr float kBoxNameWidth = kBoxSize + 40.0f;
constexpr float kPreviewGrowSpeed = 4.0f;  // the preview view grows in over a quarter of a second
constexpr float kDeniedVolume = 0.8f;
constexpr float kBoughtVolume = 0.9f;
constexpr float kResultsShopY = 120.0f;  // under the results' menu button
constexpr glm::vec2 kResultsShopSize{360.0f, 130.0f};
const char* const kArrowPicture = "UI/Arrow";  // points the player at the coins

// The shop's stage: far below the track, seen by its own camera while the shop is open.
constexpr glm::vec3 kStagePosition{0.0f, -60.0f, 0.0f};
constexpr glm::vec3 kStageCameraPosition{0.0f, 1.25f, 5.0f};
constexpr glm::vec3 kStageCameraAngles{8.0f, 180.0f, 0.0f};
constexpr glm::vec3 kStageLightAngles{37.0f, 158.0f, 0.0f};
constexpr float kStageFarClip = 12.0f;
const glm::vec4 kStageSky{0.30f, 0.23f, 0.50f, 1.0f};
constexpr float kTurntableSpeed = 30.0f;  // degrees per second
constexpr glm::vec3 kModelLift{0.0f, 0.15f, 0.0f};

// A counter chip with a coin, for the shop's header; returns the chip, its value text through `value`.
eng::GameObject* CoinChip(eng::World& w, eng::GameObject* parent, eng::Text** value) {
  eng::GameObject* chip =
      Node(w, "ShopCoins", parent, {1.0f, 1.0f},
           {-kMargin - kChipWidth * 0.5f, -kMargin - 25.0f - kChipHeight * 0.5f}, {kChipWidth, kChipHeight});
  Paint(chip, kChip, kChipHeight * 0.5f);
  CoinIcon(w, chip, {-kChipWidth * 0.5f + kChipHeight * 0.5f, 0.0f}, kChipHeight * 0.78f);
  eng::GameObject* v = Node(w, "Value", chip, {0.0f, 0.5f}, {kChipHeight + 4.0f, 0.0f},
                            {kChipWidth - kChipHeight - 24.0f, kChipHeight}, {0.0f, 0.5f});
  *value = Label(v, "0", 60.0f, kWhite, true, eng::TextAlign::Left);
  return chip;
}

struct ShopLinks {
  eng::Handle<ItemShop> shop;
  eng::Handle<eng::Button> back, openPreview, lockerButton;
  eng::Handle<Locker> locker;
  eng::Handle<eng::GameObject> tabs, row;
};

// A deal button: the rarity card; child 0 the name, 1 the picture, 2 the price tag (its child 0 the
// price), 3 the for-sale sticker, hidden once the player owns the item.
eng::PrefabPtr DealTemplate(const std::shared_ptr<ShopLinks>& links) {
  return eng::MakePrefab("DealButton", [links](eng::World& w, eng::Transform* parent) {
    eng::GameObject* card = w.CreateObject("DealButton", parent);
    auto* rt = card->AddComponent<eng::RectTransform>();
    rt->size = {kDealSize, kDealSize};
    Paint(card, kCardTint, 44.0f, true);
    auto* button = card->AddComponent<eng::Button>();
    auto* sb = card->AddComponent<ShopButton>();
    sb->itemShop = links->shop.get();
    sb->BACK = links->back.get();
    sb->button2 = links->openPreview.get();
    sb->lockerEnableFromMenu = links->lockerButton.get();
    sb->locker = links->locker.get();
    sb->categoryButtonsPanel = links->tabs.get();
    sb->subcategoryButtonsPanel = links->row.get();
    const eng::Handle<ShopButton> self(sb);
    button->AddListener([self] {
      if (ShopButton* s = self.get()) s->OnClick();
    });
    // The name across the top, on one line (a long one shrinks to fit), over the sticker.
    eng::GameObject* name = Node(w, "Name", card, {0.5f, 1.0f}, {0.0f, -42.0f}, {380.0f, 56.0f});
    Label(name, "", kCardFont, kInk)->shrinkToFit = true;
    // Shown at three quarters (240): between the name and the price tag.
    Paint(Node(w, "Picture", card, {0.5f, 0.5f}, {0.0f, 6.0f}, {320.0f, 320.0f}), kWhite);
    // The tag: the price (child 0) beside a coin (child 1); once owned, OWNED (child 2) in their place.
    eng::GameObject* tag = Node(w, "PriceTag", card, {0.5f, 0.0f}, {0.0f, 46.0f}, {240.0f, 68.0f});
    Paint(tag, kChip, 34.0f);
    Label(Node(w, "Price", tag, {0.0f, 0.5f}, {72.0f, 0.0f}, {150.0f, 68.0f}, {0.0f, 0.5f}), "0", 44.0f,
          kWhite, true, eng::TextAlign::Left);
    CoinIcon(w, Stretched(w, "Coin", tag), {-84.0f, 0.0f}, 52.0f);
    eng::GameObject* owned = Node(w, "Owned", tag, {0.5f, 0.5f}, {0.0f, 0.0f}, {220.0f, 68.0f});
    Label(owned, ItemShop::kOwnedText, 40.0f, kSunny);
    owned->SetActive(false);
    eng::GameObject* sticker = Node(w, "ForSale", card, {1.0f, 1.0f}, {-76.0f, -112.0f}, {128.0f, 60.0f});
    Paint(sticker, kCoral, 30.0f);
    Label(Stretched(w, "Caption", sticker), "NEW", kCardFont, kInk);
    card->SetActive(false);  // the shop activates each copy as it places it
    return card;
  });
}

// A box of the circular list: the rarity frame with the picture, the name underneath.
DealBox* MakeDealBox(eng::World& w, eng::GameObject* list, int index, ItemShop* shop) {
  eng::GameObject* box = Node(w, "DealBox" + std::to_string(index), list, {0.5f, 0.5f}, {0.0f, 0.0f},
                              {kBoxSize, kBoxSize + 60.0f});
  auto* db = box->AddComponent<DealBox>();
  eng::GameObject* frame =
      Node(w, "Frame", box, {0.5f, 1.0f}, {0.0f, -kBoxSize * 0.5f}, {kBoxSize, kBoxSize});
  Paint(frame, kCardTint, 30.0f);
  db->image = Paint(
      Node(w, "Picture", frame, {0.5f, 0.5f}, {0.0f, 0.0f}, {kBoxSize - 30.0f, kBoxSize - 30.0f}), kWhite);
  // Two lines where a name needs them.
  db->name = Label(Node(w, "Name", box, {0.5f, 0.0f}, {0.0f, 10.0f}, {kBoxNameWidth, 96.0f}), "", kCardFont,
                   kWhite, false);
  db->shop = shop;
  // Names only on the boxes wholly on screen: the centre's and its two neighbours.
  db->nameFullWithin = kListSpacing;
  db->nameGoneAt = (kListWidth - kBoxNameWidth) * 0.5f;
  return db;
}

void BuildStage(eng::World& w, GameSceneRefs& refs, ItemShop* shop) {
  eng::GameObject* rig = refs.generalCameraAndLight;
  eng::GameObject* stage = w.CreateObject("ShopStage", rig ? &rig->transform : nullptr);
  stage->transform.SetPosition(kStagePosition);
  eng::GameObject* camObject = w.CreateObject("ShopCamera", &stage->transform);
  camObject->transform.localPosition = kStageCameraPosition;
  camObject->transform.SetLocalEulerAngles(kStageCameraAngles);
  auto* cam = camObject->AddComponent<eng::Camera>();
  cam->depth = 1;  // over the game camera while the shop is open
  cam->farClipPlane = kStageFarClip;
  cam->backgroundColor = kStageSky;
  eng::GameObject* light = w.CreateObject("ShopLight", &stage->transform);
  light->transform.SetLocalEulerAngles(kStageLightAngles);
  light->AddComponent<eng::Light>();

  eng::GameObject* turntable = w.CreateObject("Turntable", &stage->transform);
  turntable->transform.localPosition = kModelLift;
  turntable->AddComponent<Spin>()->degreesPerSecond = kTurntableSpeed;

  eng::GameObject* runner = art::SpawnModel(w, art::RunnerArt::Build(), &turntable->transform);
  runner->name = "ShopNorrik";
  eng::GameObject* carRoot = w.CreateObject("ShopCar", &turntable->transform);
  eng::GameObject* car = art::SpawnModel(w, art::VehicleArt::Car(), &carRoot->transform);
  eng::GameObject* plane = art::SpawnModel(w, art::VehicleArt::Plane(), &turntable->transform);
  eng::GameObject* tank = art::SpawnModel(w, art::VehicleArt::Tank(), &turntable->transform);
  carRoot->SetActive(false);
  plane->SetActive(false);
  tank->SetActive(false);

  shop->bodies = {runner};
  shop->cars = {car->transform.GetChild(0)->gameObject()};
  shop->planes = {plane};
  shop->tanks = {tank->transform.GetChild(0)->gameObject()};
  stage->SetActive(false);
  refs.shopStage = stage;
}

}  // namespace

void BuildShop(eng::World& world, GameSceneRefs& refs) {
  eng::World& w = world;
  if (!refs.ui || !refs.ui->itemShopPanel) return;
  eng::GameObject* panel = refs.ui->itemShopPanel.get();
  // The shop's popups go on the panel itself, so the coin counter can be brought in front of them.
  if (!panel->GetComponent<eng::Canvas>()) panel->AddComponent<eng::Canvas>();

  eng::GameObject* shopObject = w.CreateObject("ItemShop");
  auto* shop = shopObject->AddComponent<ItemShop>();
  refs.itemShop = shop;
  shop->uiManager = refs.ui;
  shop->popupManager = refs.popupManager;
  shop->arrow = kArrowPicture;
  BuildStage(w, refs, shop);

  // ---- Today's deals ----
  eng::GameObject* deals = Stretched(w, "DealsView", panel);
  Paint(deals, kShopBackground, 0.0f, true);
  eng::Button* back = MakeButton(w, "ShopBackButton", deals, {0.0f, 1.0f},
                                 {kMargin + kBackSize * 0.5f, -kMargin - kBackSize * 0.5f},
                                 {kBackSize, kBackSize}, kCoral, "<", 88.0f, kInk);
  shop->todayDealsInfoText = TextAt(w, "DealsTitle", deals, {0.5f, 1.0f}, {0.0f, -150.0f}, {420.0f, 210.0f},
                                    "TODAY'S\n DEALS", kTitleFont, kSunny);
  TextAt(w, "CountdownCaption", deals, {0.5f, 1.0f}, {0.0f, -300.0f}, {600.0f, 56.0f}, "NEW DEALS IN",
         kCardFont, kWhite, false);
  shop->flagText = TextAt(w, "Countdown", deals, {0.5f, 1.0f}, {0.0f, -360.0f}, {600.0f, 72.0f}, "00:00:00",
                          60.0f, kWhite);
  eng::GameObject* scroll =
      Node(w, "DealsScroll", deals, {0.5f, 0.0f}, {0.0f, kScrollBottom}, kScrollSize, {0.5f, 0.0f});
  Paint(scroll, {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, true);
  auto* scrollRect = scroll->AddComponent<eng::ScrollRect>();
  scrollRect->clampContent = true;
  eng::GameObject* grid = Node(w, "ForSaleButtons", scroll, {0.5f, 1.0f}, {0.0f, 0.0f},
                               {ItemShop::kForSaleWidth, ItemShop::ForSaleHeight(0)}, {0.5f, 1.0f});
  auto* layout = grid->AddComponent<eng::GridLayoutGroup>();
  layout->cellSize = {kDealSize, kDealSize};
  layout->spacing = {kDealGap, kDealGap};
  layout->padding = {0.0f, kGridBottom, 0.0f, kGridTop};
  scrollRect->content = grid;
  shop->forSaleButtons = grid;
  eng::GameObject* loading = Node(w, "ShopLoading", deals, {0.5f, 0.5f}, {0.0f, 0.0f}, {800.0f, 120.0f});
  Label(loading, "Fetching today's deals...", 54.0f, kWhite);
  loading->SetActive(false);
  refs.shopLoading = loading;

  // ---- The preview: the deal on the stage model, its picture, the buy button and the list ----
  eng::GameObject* previewView = Stretched(w, "PreviewView", panel);
  previewView->AddComponent<Preview>()->speed = kPreviewGrowSpeed;
  previewView->AddComponent<GrowShrink>()->SetEnabled(false);
  eng::Button* closePreview = MakeButton(w, "PreviewCloseButton", previewView, {0.0f, 1.0f},
                                         {kMargin + kBackSize * 0.5f, -kMargin - kBackSize * 0.5f},
                                         {kBackSize, kBackSize}, kCoral, "<", 88.0f, kInk);
  eng::GameObject* frame = Node(w, "PreviewFrame", previewView, {0.5f, 1.0f},
                                {0.0f, -kMargin - kPreviewFrame * 0.5f}, {kPreviewFrame, kPreviewFrame});
  Paint(frame, kCardTint, 40.0f);
  shop->preview = Paint(Node(w, "PreviewPicture", frame, {0.5f, 0.5f}, {0.0f, 0.0f},
                             {kPreviewFrame - 30.0f, kPreviewFrame - 30.0f}),
                        kWhite);
  eng::Text* priceText = nullptr;
  eng::Button* buy = MakeButton(w, "BuyButton", previewView, {0.5f, 0.0f}, {0.0f, kBuyY}, kBuySize, kSunny,
                                "", 58.0f, kInk, &priceText);
  shop->price = priceText;
  eng::GameObject* grant = w.CreateObject("BuyGrant", &buy->gameObject()->transform);
  shop->animatedBuyButton = grant->AddComponent<eng::Button>();
  shop->attmeptBuyAudioSource = AddSound(buy->gameObject(), "denied.ogg", false, kDeniedVolume);
  shop->boughtAudioSource = AddSound(grant, "bought.ogg", false, kBoughtVolume);

  Paint(Node(w, "ListSelection", previewView, {0.5f, 0.0f}, {0.0f, kListY + 30.0f},
             {kBoxSize + 24.0f, kBoxSize + 24.0f}),
        kGlow, 38.0f);
  eng::GameObject* listObject =
      Node(w, "DealList", previewView, {0.5f, 0.0f}, {0.0f, kListY}, {kListWidth, kBoxSize + 60.0f});
  auto* list = listObject->AddComponent<CircularList>();
  list->boxSpacing = kListSpacing;
  auto* bank = listObject->AddComponent<MyListBank>();
  bank->list = list;
  bank->itemShop = shop;
  list->bank = bank;
  for (int i = 0; i < kListBoxes; ++i) list->boxes.push_back(MakeDealBox(w, listObject, i, shop));
  shop->myListBank = bank;
  eng::Button* prev = MakeButton(w, "PreviewPrevButton", previewView, {0.5f, 0.0f}, {-472.0f, kListY + 30.0f},
                                 {kArrowWidth, 150.0f}, kTurquoise, "<", 70.0f, kInk);
  eng::Button* next = MakeButton(w, "PreviewNextButton", previewView, {0.5f, 0.0f}, {472.0f, kListY + 30.0f},
                                 {kArrowWidth, 150.0f}, kTurquoise, ">", 70.0f, kInk);
  previewView->SetActive(false);

  // The coins sit above both views; short of coins, the shop brings them to the front.
  eng::Text* coins = nullptr;
  eng::GameObject* coinChip = CoinChip(w, panel, &coins);
  shop->highlightCoin = coinChip;
  refs.ui->coinsUI.push_back(coins);

  // ---- Controls ----
  const eng::Handle<ItemShop> shopHandle(shop);
  const eng::Handle<UIManager> ui(refs.ui);
  const eng::Handle<eng::GameObject> panelHandle(panel), dealsHandle(deals), previewHandle(previewView),
      stageHandle(refs.shopStage);
  const eng::Handle<CircularList> listHandle(list);
  const eng::Handle<eng::Text> coinsHandle(coins);
  back->AddListener([ui, panelHandle, previewHandle, stageHandle] {
    if (eng::GameObject* p = previewHandle.get()) p->SetActive(false);
    if (eng::GameObject* p = panelHandle.get()) p->SetActive(false);
    if (eng::GameObject* s = stageHandle.get()) s->SetActive(false);
    if (UIManager* u = ui.get()) u->SetMainMenuPanel();
  });
  eng::GameObject* openPreviewObject = w.CreateObject("OpenPreview", &panel->transform);
  auto* openPreview = openPreviewObject->AddComponent<eng::Button>();
  openPreview->AddListener([dealsHandle, previewHandle] {
    if (eng::GameObject* d = dealsHandle.get()) d->SetActive(false);
    if (eng::GameObject* p = previewHandle.get()) p->SetActive(true);
  });
  closePreview->AddListener([dealsHandle, previewHandle] {
    if (eng::GameObject* p = previewHandle.get()) p->SetActive(false);
    if (eng::GameObject* d = dealsHandle.get()) d->SetActive(true);
  });
  buy->AddListener([shopHandle] {
    if (ItemShop* s = shopHandle.get()) s->AttemptBuy();
  });
  shop->animatedBuyButton->AddListener([shopHandle] {
    if (ItemShop* s = shopHandle.get()) s->Buy();
  });
  prev->AddListener([listHandle] {
    if (CircularList* l = listHandle.get()) l->Step(-1);
  });
  next->AddListener([listHandle] {
    if (CircularList* l = listHandle.get()) l->Step(1);
  });
  if (refs.shopButton) {
    refs.shopButton->AddListener(
        [&w, ui, panelHandle, dealsHandle, previewHandle, stageHandle, shopHandle, coinsHandle] {
          // The menu goes (the shop panel is not one of the switched panels); the rig stays on for the stage.
          if (UIManager* u = ui.get()) {
            u->SetPanel(nullptr);
            if (eng::GameObject* rig = u->generalCameraAndLight.get()) rig->SetActive(true);
          }
          if (eng::GameObject* s = stageHandle.get()) s->SetActive(true);
          if (eng::GameObject* d = dealsHandle.get()) d->SetActive(true);
          if (eng::GameObject* p = previewHandle.get()) p->SetActive(false);
          if (eng::GameObject* p = panelHandle.get()) p->SetActive(true);
          if (eng::Text* c = coinsHandle.get()) c->text = std::to_string(w.prefs().GetInt("coin", 0));
          if (ItemShop* s = shopHandle.get()) s->Press();
        });
    shopObject->AddComponent<ShopTriggerListener>()->button = refs.shopButton;
  }

  // The results of a run lead back to the shop: the scene reloads on the menu with the shop open.
  if (refs.ui->layers.size() >= 2 && refs.ui->layers[1]) {
    eng::Button* again = MakeButton(w, "ResultsShopButton", refs.ui->layers[1].get(), {0.5f, 0.0f},
                                    {0.0f, kResultsShopY}, kResultsShopSize, kSunny, "SHOP", 64.0f, kInk);
    again->AddListener([&w, shopHandle] {
      w.prefs().SetInt(RunnerConstants::AutoKey, 0);  // a reload for the shop, not for a new run
      if (ItemShop* s = shopHandle.get()) s->GoBackToShopV2();
    });
  }

  // ---- What the shop works with: the time service and the locker ----
  if (TimeManager* tm = refs.timeManager) {
    shop->timeManager = tm;
    tm->loadingTimer = loading;
    tm->updateButtons = [shopHandle] {
      if (ItemShop* s = shopHandle.get()) s->UpdateButtons();
    };
    const eng::Handle<eng::GameObject> gridHandle(grid);
    tm->placedButtons = [gridHandle] {
      int n = 0;
      if (eng::GameObject* g = gridHandle.get())
        for (eng::Transform* child : g->transform.children()) n += !child->gameObject()->destroyed();
      return n;
    };
  }
  auto links = std::make_shared<ShopLinks>();
  links->shop = shop;
  links->back = back;
  links->openPreview = openPreview;
  links->lockerButton = refs.lockerButton;
  if (Locker* l = refs.locker) {
    shop->locker = l;
    links->locker = l;
    l->refreshShop = [shopHandle] {
      if (ItemShop* s = shopHandle.get()) s->UpdateButtons();
    };
    if (eng::ScrollRect* row = l->submenu.get()) links->row = row->content;
    if (refs.lockerPanel)
      if (eng::Transform* tabs = refs.lockerPanel->transform.Find("LockerTabs"))
        links->tabs = tabs->gameObject();
  }
  shop->buttonTemplate = DealTemplate(links);
}

}  // namespace game
