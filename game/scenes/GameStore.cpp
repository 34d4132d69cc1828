#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "game/effects/GrowShrink.h"
#include "game/items/Shop.h"
#include "game/items/ShopMaterials.h"
#include "game/run/GameManager.h"
#include "game/runner/Norrik.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneWidgets.h"
#include "game/scenes/UiPalette.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {

using widgets::Label;
using widgets::Node;
using widgets::Paint;
using widgets::PillButton;

// ---- Scene values of the store panel and its skin page ----
const glm::vec4 kDim{0.04f, 0.05f, 0.12f, 0.70f};
const glm::vec4 kCard{0.12f, 0.16f, 0.28f, 0.97f};
const glm::vec4 kPictureBack{1.0f, 1.0f, 1.0f, 0.10f};
constexpr glm::vec2 kCardSize{900.0f, 1340.0f};
constexpr float kCardCorner = 70.0f;
constexpr float kPictureSize = 520.0f;
constexpr float kArrowSize = 150.0f;
constexpr float kStoreGrowth =
    1.0f;  // the panel's full scale; OpenStore grows it there, CloseStore shrinks it

// The three skins: picture, and the materials of the two slots (the hair, the t-shirt). The materials
// are shop materials, as the stored outfit that wears them names them.
struct SkinLook {
  const char* picture;
  const char* head;  // hair colour
  const char* body;  // t-shirt colour
};
constexpr SkinLook kSkins[Shop::kSkinCount] = {
    {"UI/SkinBlue.png", "SkinBlueHead", "SkinBlueBody"},
    {"UI/SkinRed.png", "SkinRedHead", "SkinRedBody"},
    {"UI/SkinGreen.png", "SkinGreenHead", "SkinGreenBody"},
};

eng::MeshRenderer* RunnerPart(Norrik* norrik, const std::string& part) {
  if (!norrik) return nullptr;
  eng::Transform* t = norrik->transform().Find(part);
  return t ? t->gameObject()->GetComponent<eng::MeshRenderer>() : nullptr;
}

}  // namespace

// The store panel over the menu, shrunk to nothing until the menu's "StoreButton" grows it; its skin page
// is the legacy skin shop. Needs the panels and the runner.
void BuildStore(eng::World& world, GameSceneRefs& refs) {
  eng::World& w = world;
  if (!refs.canvas) return;
  eng::GameObject* panel = widgets::Stretched(w, "StorePanel", refs.canvas);
  Paint(panel, kDim);  // keeps clicks off the menu behind
  auto* grow = panel->AddComponent<GrowShrink>();
  grow->maxScale = glm::vec3(kStoreGrowth);
  panel->transform.localScale = glm::vec3(0.0f);
  refs.storePanel = panel;

  eng::GameObject* page = Node(w, "SkinPage", panel, {0.0f, 0.0f}, kCardSize);
  Paint(page, kCard, kCardCorner);
  Label(Node(w, "Title", page, {0.0f, 560.0f}, {800.0f, 150.0f}), "SKINS", 120.0f, kSunny);

  auto* shop = panel->AddComponent<Shop>();
  shop->skinPanel = page;
  shop->blue = kSkins[0].picture;
  shop->red = kSkins[1].picture;
  shop->green = kSkins[2].picture;
  for (const SkinLook& skin : kSkins) {
    shop->head_materials.push_back(ShopMaterials::Load(skin.head, &w.log));
    shop->body_materials.push_back(ShopMaterials::Load(skin.body, &w.log));
  }
  shop->sk.head = RunnerPart(refs.norrik, "hair_v2");
  shop->sk.body = RunnerPart(refs.norrik, "t-shirt");

  eng::GameObject* back = Node(w, "PictureBack", page, {0.0f, 170.0f}, glm::vec2(kPictureSize + 60.0f));
  Paint(back, kPictureBack, 60.0f, false);
  eng::GameObject* pic = Node(w, "ShirtPicture", page, {0.0f, 170.0f}, glm::vec2(kPictureSize));
  shop->shirtPic = Paint(pic, kWhite, 0.0f, false);
  shop->itemLabel = Label(Node(w, "SkinName", page, {0.0f, -200.0f}, {600.0f, 120.0f}), "", 96.0f, kWhite);
  shop->tprice =
      Label(Node(w, "SkinState", page, {0.0f, -300.0f}, {600.0f, 70.0f}), "", 56.0f, kSunny, false);

  eng::Button* left = PillButton(w, "SkinLeftButton", page, {-360.0f, 170.0f}, glm::vec2(kArrowSize),
                                 kTurquoise, "<", 96.0f, kInk);
  eng::Button* right = PillButton(w, "SkinRightButton", page, {360.0f, 170.0f}, glm::vec2(kArrowSize),
                                  kTurquoise, ">", 96.0f, kInk);
  eng::Text* selectCaption = nullptr;
  eng::Button* select = PillButton(w, "SkinSelectButton", page, {0.0f, -420.0f}, {560.0f, 170.0f}, kSunny, "",
                                   84.0f, kInk, &selectCaption);
  shop->selectText = selectCaption;
  // The close control belongs to the panel, not the page: it closes whichever page is up.
  // Every button at least 44 CSS pixels on a 390-pixel-wide phone (122 canvas units), in dark ink on
  // turquoise, which white would not stand out from.
  eng::Button* close = PillButton(w, "StoreCloseButton", panel, {0.0f, -590.0f}, {420.0f, 128.0f}, kTurquoise,
                                  "CLOSE", 64.0f, kInk);

  const eng::Handle<Shop> shopHandle(shop);
  left->AddListener([shopHandle] {
    if (Shop* s = shopHandle.get()) s->Left();
  });
  right->AddListener([shopHandle] {
    if (Shop* s = shopHandle.get()) s->Right();
  });
  select->AddListener([shopHandle] {
    if (Shop* s = shopHandle.get()) s->ApplyShirt();
  });

  // The menu's way in: a pill on the left, beside the runner.
  eng::GameObject* menu = refs.ui ? refs.ui->menuPanel.get() : nullptr;
  eng::Button* open = menu ? PillButton(w, "StoreButton", menu, {140.0f, 330.0f}, {230.0f, 128.0f},
                                        kTurquoise, "SKINS", 52.0f, kInk)
                           : nullptr;
  if (open) open->gameObject()->GetComponent<eng::RectTransform>()->anchor = {0.0f, 0.5f};
  const eng::Handle<GameManager> gm(refs.gameManager);
  if (open)
    open->AddListener([gm] {
      if (GameManager* g = gm.get()) g->OpenStore();
    });
  close->AddListener([gm] {
    if (GameManager* g = gm.get()) g->CloseStore();
  });
}

}  // namespace game
