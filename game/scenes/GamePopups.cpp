/*
 * Builds the popup template and the manager that shows popups from it. BuildPopup assembles a
 * full-screen dimmed root with a bordered card, an OK button, empty title and message labels and a
 * hidden picture; BuildPopups hands that function over as a prefab and links the manager to the
 * scene's UI. refs.ui has to be filled in before BuildPopups runs, because its value is taken
 * there and then.
 */
#include <algorithm>

#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneWidgets.h"
#include "game/scenes/UiPalette.h"
#include "game/ui/GenericPopup.h"
#include "game/ui/PopupManager.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {

using widgets::Node;

// ---- Scene values of the popup template ----
const glm::vec4 kDim{0.04f, 0.05f, 0.12f, 0.62f};
const glm::vec4 kCard{0.12f, 0.16f, 0.28f, 0.97f};
const glm::vec4 kCardEdge{1.00f, 0.82f, 0.24f, 1.0f};
constexpr glm::vec2 kCardSize{860.0f, 1000.0f};
constexpr float kCardCorner = 70.0f, kCardBorder = 10.0f;
constexpr float kTitleY = 360.0f, kTitleFont = 120.0f;
constexpr float kMessageY = 110.0f, kMessageFont = 60.0f;
constexpr glm::vec2 kMessageSize{740.0f, 300.0f};
constexpr float kPictureY = -150.0f;
constexpr float kButtonY = -370.0f;
constexpr glm::vec2 kButtonSize{520.0f, 170.0f};
constexpr float kButtonFont = 84.0f;

// Child layout the popup manager relies on: 2 title, 3 message, last the picture (inactive).
eng::GameObject* BuildPopup(eng::World& w, eng::Transform* parent) {
  eng::GameObject* root = w.CreateObject("Popup", parent);
  root->AddComponent<eng::RectTransform>()->stretch = true;
  auto* dim = root->AddComponent<eng::Image>();
  dim->color = kDim;  // and it keeps clicks off whatever lies behind
  root->AddComponent<GenericPopup>();

  eng::GameObject* card = Node(w, "Card", root, {0.0f, 0.0f}, kCardSize);  // 0
  auto* edge = card->AddComponent<eng::Image>();
  edge->color = kCardEdge;
  edge->cornerRadius = kCardCorner;
  // Parented to the card, not the root, so it takes no place in the root's child order; the
  // button's caption does the same.
  eng::GameObject* face = w.CreateObject("Face", &card->transform);
  auto* faceRect = face->AddComponent<eng::RectTransform>();
  faceRect->stretch = true;
  // The inset leaves a 10-unit rim of the card's edge colour showing as the border.
  faceRect->insets = glm::vec4(kCardBorder);
  auto* faceImage = face->AddComponent<eng::Image>();
  faceImage->color = kCard;
  // Less the border width, 70 - 10 = 60, so the inner and outer curves stay concentric and the rim
  // keeps an even width round the corners.
  faceImage->cornerRadius = kCardCorner - kCardBorder;

  eng::GameObject* ok = Node(w, "PopupButton0", root, {0.0f, kButtonY}, kButtonSize);  // 1
  auto* okImage = ok->AddComponent<eng::Image>();
  okImage->color = kSunny;
  // Half the height, 170 * 0.5 = 85, rounds the ends into full semicircles.
  okImage->cornerRadius = kButtonSize.y * 0.5f;
  auto* button = ok->AddComponent<eng::Button>();
  eng::GameObject* caption = w.CreateObject("Caption", &ok->transform);
  caption->AddComponent<eng::RectTransform>()->stretch = true;
  widgets::Label(caption, "OK", kButtonFont, kInk);
  // The listener holds a handle instead of a raw pointer, so a click finds null if the popup is
  // already gone.
  const eng::Handle<eng::GameObject> self(root);
  button->AddListener([self] {
    if (eng::GameObject* p = self.get()) p->SetActive(false);  // closing: the popup removes itself
  });

  widgets::Label(Node(w, "Title", root, {0.0f, kTitleY}, {kCardSize.x - 80.0f, 160.0f}), "", kTitleFont,
                 kWhite);  // 2
  widgets::Label(Node(w, "Message", root, {0.0f, kMessageY}, kMessageSize), "", kMessageFont, kWhite,
                 false);  // 3

  eng::GameObject* picture = Node(w, "Picture", root, {0.0f, kPictureY}, {64.0f, 64.0f});  // last
  picture->AddComponent<eng::Image>()->raycastTarget = false;
  picture->SetActive(false);
  return root;
}

}  // namespace

void BuildPopups(eng::World& world, GameSceneRefs& refs) {
  auto* manager = world.CreateObject("PopupManager")->AddComponent<PopupManager>();
  manager->popupTemplate = eng::MakePrefab("Popup", BuildPopup);
  manager->uiManager = refs.ui;
  refs.popupManager = manager;
}

}  // namespace game
