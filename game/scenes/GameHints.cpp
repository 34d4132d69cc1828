// The first runs' move hints over the track, and SETTINGS' SHOW HINTS AGAIN.
#include <cmath>
#include <string>

#include "engine/core/World.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/Widgets.h"
#include "game/run/GameManager.h"
#include "game/run/MoveHints.h"
#include "game/runner/Norrik.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneUi.h"
#include "game/scenes/UiPalette.h"
#include "game/ui/SettingsManager.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {
using namespace sceneui;

// ---- Scene values ----

// The hint sits on the track below the runner's feet, where the obstacles have already been passed, over
// a dark chip so its texts read on the brightest grass (white and yellow at 4.5:1 at least).
const glm::vec4 kHintChip{0.05f, 0.07f, 0.16f, 0.78f};
const glm::vec4 kArrow{1.0f, 1.0f, 1.0f, 0.95f};
const glm::vec4 kFingertip{1.00f, 0.82f, 0.24f, 1.0f};
constexpr glm::vec2 kHintPlace{0.0f, 14.0f};  // from the bottom centre of the screen
constexpr glm::vec2 kHintSize{1010.0f, 140.0f};
constexpr float kGestureBox = 140.0f;
constexpr float kArrowShaft = 104.0f, kArrowWidth = 16.0f, kArrowHead = 48.0f;
constexpr float kFingertipSize = 44.0f;
constexpr float kCaptionFont = 50.0f, kKeyFont = 44.0f;

// SHOW HINTS AGAIN, between the information pages and CLOSE.
constexpr glm::vec2 kShowAgainPlace{0.0f, 290.0f};  // from the card's bottom centre
constexpr glm::vec2 kShowAgainSize{600.0f, 124.0f};
constexpr float kShowAgainFont = 46.0f;

eng::GameObject* Bar(eng::World& w, const std::string& name, eng::GameObject* parent, glm::vec2 pos,
                     glm::vec2 size, float degrees) {
  eng::GameObject* o = Node(w, name, parent, {0.5f, 0.5f}, pos, size);
  if (degrees != 0.0f) o->transform.SetLocalEulerAngles({0.0f, 0.0f, degrees});
  Paint(o, kArrow, size.y * 0.5f);
  return o;
}

// An arrow pointing along `degrees` (0 right, 90 up) with a fingertip that strokes along it; both ends
// get a head when `twoWay`. Each bar is placed and turned on its own: a turned element does not turn its
// children.
eng::GameObject* Gesture(eng::World& w, const std::string& name, eng::GameObject* parent, float degrees,
                         bool twoWay, eng::GameObject** fingertip) {
  eng::GameObject* g = Node(w, name, parent, {0.5f, 0.5f}, {0.0f, 0.0f}, {kGestureBox, kGestureBox});
  const float rad = glm::radians(degrees), c = std::cos(rad), s = std::sin(rad);
  auto turned = [c, s](glm::vec2 p) { return glm::vec2(c * p.x - s * p.y, s * p.x + c * p.y); };
  Bar(w, "Shaft", g, {0.0f, 0.0f}, {kArrowShaft, kArrowWidth}, degrees);
  const float tip = kArrowShaft * 0.5f - kArrowWidth * 0.3f;
  const float back = kArrowHead * 0.35f;
  for (int e = 0; e < (twoWay ? 2 : 1); ++e) {
    const float end = e == 0 ? 1.0f : -1.0f;
    for (float side : {1.0f, -1.0f})
      Bar(w, "Head", g, turned({end * (tip - back), side * back}), {kArrowHead, kArrowWidth},
          degrees + end * side * -45.0f);
  }
  *fingertip = Node(w, "Fingertip", g, {0.5f, 0.5f}, {0.0f, 0.0f}, {kFingertipSize, kFingertipSize});
  Paint(*fingertip, kFingertip, kFingertipSize * 0.5f);
  return g;
}

}  // namespace

void BuildHints(eng::World& world, GameSceneRefs& refs) {
  eng::World& w = world;
  if (!refs.ui || !refs.ui->runningPanel) return;

  // ---- The hint, over the track on the heads-up display ----
  eng::GameObject* hint =
      Node(w, "MoveHint", refs.ui->runningPanel.get(), {0.5f, 0.0f}, kHintPlace, kHintSize, {0.5f, 0.0f});
  Paint(hint, kHintChip, 56.0f);
  eng::GameObject* gestureBox =
      Node(w, "Gesture", hint, {0.0f, 0.5f}, {kGestureBox * 0.5f + 10.0f, 0.0f}, {kGestureBox, kGestureBox});
  auto* hints = w.CreateObject("MoveHints")->AddComponent<MoveHints>();
  const struct {
    const char* name;
    float degrees;
    bool twoWay;
  } gestures[kMoveCount] = {
      {"ColumnGesture", 0.0f, true}, {"JumpGesture", 90.0f, false}, {"SlideGesture", -90.0f, false}};
  for (int m = 0; m < kMoveCount; ++m) {
    eng::GameObject* fingertip = nullptr;
    hints->gestures[size_t(m)] =
        Gesture(w, gestures[m].name, gestureBox, gestures[m].degrees, gestures[m].twoWay, &fingertip);
    hints->fingers[size_t(m)] = fingertip;
  }
  const float textLeft = kGestureBox + 20.0f, textWidth = kHintSize.x - textLeft - 30.0f;
  hints->caption = TextAt(w, "Caption", hint, {0.0f, 0.5f}, {textLeft + textWidth * 0.5f, 26.0f},
                          {textWidth, 60.0f}, "", kCaptionFont, kWhite);
  hints->keyLine = TextAt(w, "Key", hint, {0.0f, 0.5f}, {textLeft + textWidth * 0.5f, -34.0f},
                          {textWidth, 50.0f}, "", kKeyFont, kSunny, false);
  hints->caption->shrinkToFit = hints->keyLine->shrinkToFit = true;  // one line each, in either language
  hint->SetActive(false);
  hints->hint = hint;
  hints->norrik = refs.norrik;
  hints->gameManager = refs.gameManager;
  hints->settings = refs.settings;

  // ---- SHOW HINTS AGAIN, on the settings card ----
  if (!refs.settings || !refs.settings->settingsPopup) return;
  eng::Transform* card = refs.settings->settingsPopup->transform.Find("Card");
  if (!card) return;
  eng::Text* showAgainCaption = nullptr;
  eng::Button* showAgain =
      MakeButton(w, "ShowHintsButton", card->gameObject(), {0.5f, 0.0f}, kShowAgainPlace, kShowAgainSize,
                 kTurquoise, "SHOW HINTS AGAIN", kShowAgainFont, kInk, &showAgainCaption);
  showAgainCaption->shrinkToFit = true;
  const eng::Handle<SettingsManager> sm(refs.settings);
  const eng::Handle<eng::Text> captionHandle(showAgainCaption);
  eng::World* wp = &w;
  auto caption = [sm, captionHandle](bool done) {
    const bool english = !sm || sm->languageIndex == 1;
    if (eng::Text* t = captionHandle.get())
      t->text = done ? (english ? "HINTS WILL SHOW" : "INDICIILE REVIN")
                     : (english ? "SHOW HINTS AGAIN" : "ARATĂ DIN NOU INDICIILE");
  };
  showAgain->AddListener([wp, caption] {
    MoveHints::ShowAgain(wp->prefs());
    caption(true);
  });
  // The caption follows the language, and reads as new each time the settings open.
  if (eng::Transform* language = card->Find("LanguageButton"))
    if (auto* b = language->gameObject()->GetComponent<eng::Button>())
      b->AddListener([caption] { caption(false); });
  if (refs.settingsButton) refs.settingsButton->AddListener([caption] { caption(false); });
}

}  // namespace game
