/*
 * Builds a scrolling settings page with three on/off switches followed by one remap button per
 * runner key. Each row gets a caption in two languages, and its control is stored in the
 * AccessSettings component at the same index that its press listener passes back. The rows share
 * one running y, so they are built from top to bottom, and the page is refreshed only after the
 * last of them exists.
 */
#include <string>

#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneUi.h"
#include "game/scenes/UiPalette.h"
#include "game/ui/Access.h"
#include "game/ui/AccessSettings.h"
#include "game/ui/SettingsManager.h"

namespace game {

namespace {
using namespace sceneui;

// ---- Scene values ----
// In the place of the information lists, leaving room for SHOW HINTS AGAIN above CLOSE.
constexpr float kPageWidth = 800.0f, kPageHeight = 440.0f, kPageY = -185.0f;
constexpr float kRowStep = 140.0f, kFirstRow = -80.0f;
constexpr float kCaptionX = -150.0f, kCaptionWidth = 440.0f, kCaptionFont = 48.0f;
constexpr float kControlX = 240.0f;  // every control at least 122 canvas units (44 CSS pixels on a phone)
constexpr float kSwitchWidth = 240.0f, kSwitchHeight = 124.0f, kKnob = 108.0f;
constexpr float kKeyWidth = 260.0f, kKeyHeight = 124.0f, kKeyFont = 44.0f;

struct Row {
  const char* name;
  const char* en;
  const char* ro;
};
const Row kSwitchRows[3] = {{"TapControlsToggle", "Tap controls", "Control prin atingere"},
                            {"ReducedMotionToggle", "Reduced motion", "Mișcare redusă"},
                            {"LargerTextToggle", "Larger text", "Text mai mare"}};
// In the same order as kSwitchRows: index i joins a row's caption to the key its choice is stored
// under.
const char* const kSwitchKeys[3] = {Access::TapControlsKey, Access::ReducedMotionKey, Access::LargerTextKey};
// Indexed by the value of RunnerKey, so the order must follow that enum: a press on row m starts a
// remap of RunnerKey(m).
const Row kKeyRows[kRunnerKeyCount] = {{"KeyLeftButton", "Left key", "Tasta stânga"},
                                       {"KeyRightButton", "Right key", "Tasta dreapta"},
                                       {"KeyJumpButton", "Jump key", "Tasta săritură"},
                                       {"KeySlideButton", "Slide key", "Tasta alunecare"}};

}  // namespace

eng::ScrollRect* BuildAccessPage(eng::World& world, eng::GameObject* card, SettingsManager* settings) {
  eng::World& w = world;
  Access::ApplyTextScale(w);  // the stored choice holds from the first frame of the scene

  eng::GameObject* view =
      Node(w, "AccessList", card, {0.5f, 0.5f}, {0.0f, kPageY}, {kPageWidth, kPageHeight});
  Paint(view, kWell, 30.0f, true);
  auto* scroll = view->AddComponent<eng::ScrollRect>();
  scroll->clampContent = true;
  // With four keys there are seven rows: 80 + 7 * 140 - 70 = 990. The last row's centre is at
  // -920, which leaves 70 below it: 62 for half a control and 8 to spare.
  const float contentHeight = -kFirstRow + kRowStep * float(3 + kRunnerKeyCount) - kRowStep * 0.5f;
  eng::GameObject* content =
      Node(w, "Content", view, {0.5f, 1.0f}, {0.0f, 0.0f}, {kPageWidth, contentHeight}, {0.5f, 1.0f});
  scroll->content = content;

  auto* page = view->AddComponent<AccessSettings>();
  page->settings = settings;
  // 240 - 124 = 116. A 108-wide knob whose centre moves 58 to each side of the middle stays 8
  // units inside the ends of the track.
  page->knobTravel = kSwitchWidth - kSwitchHeight;
  page->onColor = kSwitchOnKnob;
  page->offColor = kSwitchOffKnob;
  // Listeners keep this handle instead of the raw pointer, so a press finds null and does nothing
  // once the page is gone.
  const eng::Handle<AccessSettings> handle(page);
  float y = kFirstRow;
  // Takes y by reference, so it must be called before the loop steps y on to the next row.
  auto caption = [&](const Row& row) {
    // Named as the mirror of the page reads a control's caption: "TapControlsToggle" -> "TapControlsCaption".
    std::string name = row.name;
    for (const std::string tail : {"Toggle", "Button"})
      if (name.ends_with(tail)) name.resize(name.size() - tail.size());
    eng::Text* t = TextAt(w, name + "Caption", content, {0.5f, 1.0f}, {kCaptionX, y}, {kCaptionWidth, 110.0f},
                          row.en, kCaptionFont, kWhite, true, eng::TextAlign::Left);
    t->shrinkToFit = true;
    page->words.push_back({t, row.en, row.ro});
  };
  for (size_t i = 0; i < 3; ++i, y -= kRowStep) {
    caption(kSwitchRows[i]);
    eng::Button* b = MakeButton(w, kSwitchRows[i].name, content, {0.5f, 1.0f}, {kControlX, y},
                                {kSwitchWidth, kSwitchHeight}, kSwitchTrack, "", kKeyFont, kInk);
    eng::GameObject* knob = Node(w, "Handle", b->gameObject(), {0.5f, 0.5f}, {0.0f, 0.0f}, {kKnob, kKnob});
    Paint(knob, kSwitchOffKnob, kKnob * 0.5f);
    page->switches[i] = {b, knob, kSwitchKeys[i]};
    b->AddListener([handle, i] {
      if (AccessSettings* p = handle.get()) p->Toggle(i);
    });
  }
  // y carries on from the switches at -80, -220 and -360, so the first key row lands at -500.
  for (int m = 0; m < kRunnerKeyCount; ++m, y -= kRowStep) {
    caption(kKeyRows[m]);
    eng::Text* keyCaption = nullptr;
    eng::Button* b = MakeButton(w, kKeyRows[m].name, content, {0.5f, 1.0f}, {kControlX, y},
                                {kKeyWidth, kKeyHeight}, kTurquoise, "", kKeyFont, kInk, &keyCaption);
    keyCaption->shrinkToFit = true;
    page->keyButtons[size_t(m)] = b;
    page->keyCaptions[size_t(m)] = keyCaption;
    b->AddListener([handle, m] {
      if (AccessSettings* p = handle.get()) p->StartRemap(RunnerKey(m));
    });
  }
  // Runs after both loops have stored their controls, which were built with empty key captions and
  // knobs in the off colour.
  page->Refresh();
  return scroll;
}

}  // namespace game
