/*
 * Builds the account page of the settings card and the on-screen keypad that it opens for typing.
 * The page's texts start empty and its buttons only forward presses to the AccountPanel component,
 * while the keypad's keys forward theirs to a TextEntry on a separate popup. The panel receives
 * that TextEntry as its entry, which joins the two halves. Listeners are attached after the
 * components exist, and they reach them through handles.
 */
#include <string>

#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/items/Locker.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneUi.h"
#include "game/scenes/UiPalette.h"
#include "game/ui/AccountPanel.h"
#include "game/ui/TextEntry.h"

namespace game {

namespace {
using namespace sceneui;

// ---- Scene values ----
const glm::vec4 kMuted{0.72f, 0.78f, 0.90f, 1.0f};
const glm::vec4 kDim{0.04f, 0.05f, 0.12f, 0.82f};
const glm::vec4 kCard{0.12f, 0.16f, 0.28f, 0.98f};
const glm::vec4 kKey{0.24f, 0.29f, 0.45f, 1.0f};

// A full line of 740 in the 800-wide page leaves a margin of 30 on each side.
constexpr float kPageWidth = 800.0f, kPageHeight = 600.0f, kLine = 740.0f;
constexpr int kKeyColumns = 8;
constexpr float kKeySize = 92.0f, kKeyStep = 102.0f;

// The keypad's keys, in rows of eight, and the name of each key's object.
const char* const kKeys = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -._";
// Punctuation is spelled out, so the keypad's object names hold only letters, digits and
// underscores: 'A' gives Key_A and '-' gives Key_Dash.
std::string KeyName(char c) {
  switch (c) {
    case ' ':
      return "Key_Space";
    case '-':
      return "Key_Dash";
    case '.':
      return "Key_Dot";
    case '_':
      return "Key_Underscore";
    default:
      return std::string("Key_") + c;
  }
}
// A plain space would leave its key looking blank, so it reads SPC; the caller gives that longer
// caption a smaller font.
std::string KeyCaption(char c) {
  return c == ' ' ? "SPC" : std::string(1, c);
}

TextEntry* BuildKeypad(eng::World& w, eng::GameObject* over) {
  eng::GameObject* popup = Stretched(w, "TextEntryPopup", over);
  // The dim layer fills the popup and takes presses, so the page below cannot be pressed while the
  // keypad is open.
  Paint(popup, kDim, 0.0f, true);
  eng::GameObject* card = Node(w, "Card", popup, {0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 1060.0f});
  Paint(card, kCard, 60.0f, true);
  auto* entry = popup->AddComponent<TextEntry>();
  entry->title =
      TextAt(w, "EntryTitle", card, {0.5f, 1.0f}, {0.0f, -80.0f}, {840.0f, 90.0f}, "", 56.0f, kSunny);
  entry->title->shrinkToFit = true;
  eng::GameObject* well = Node(w, "EntryWell", card, {0.5f, 1.0f}, {0.0f, -190.0f}, {800.0f, 110.0f});
  Paint(well, kWell, 30.0f);
  entry->field =
      TextAt(w, "EntryText", well, {0.5f, 0.5f}, {0.0f, 0.0f}, {760.0f, 100.0f}, "", 64.0f, kWhite);
  entry->field->shrinkToFit = true;
  const eng::Handle<TextEntry> handle(entry);
  const std::string keys = kKeys;
  // Centres the eight columns on the card: -0.5 * 7 * 102 = -357, so the last column is at 357 and
  // its edge at 403, inside the card's half width of 450.
  const float left = -0.5f * float(kKeyColumns - 1) * kKeyStep;
  for (size_t i = 0; i < keys.size(); ++i) {
    const char c = keys[i];
    // Fills row by row. 'K' is index 10, so column 2 and row 1: x = -357 + 204 = -153, y = -320 -
    // 102 = -422. The 40 keys make five full rows.
    const glm::vec2 pos{left + float(i % kKeyColumns) * kKeyStep,
                        -320.0f - float(i / kKeyColumns) * kKeyStep};
    eng::Button* key = MakeButton(w, KeyName(c), card, {0.5f, 1.0f}, pos, {kKeySize, kKeySize}, kKey,
                                  KeyCaption(c), c == ' ' ? 30.0f : 46.0f, kWhite);
    // The character is captured by value, so each key keeps its own after the loop has moved on.
    key->AddListener([handle, c] {
      if (TextEntry* e = handle.get()) e->Type(c);
    });
    entry->keys.emplace_back(c, key);
  }
  eng::Button* del = MakeButton(w, "KeyDelete", card, {0.5f, 0.0f}, {-280.0f, 90.0f}, {240.0f, 110.0f},
                                kTurquoise, "DEL", 50.0f, kWhite);
  eng::Button* cancel = MakeButton(w, "EntryCancelButton", card, {0.5f, 0.0f}, {0.0f, 90.0f},
                                   {260.0f, 110.0f}, kCoral, "CANCEL", 50.0f, kWhite);
  eng::Button* ok = MakeButton(w, "EntryOkButton", card, {0.5f, 0.0f}, {280.0f, 90.0f}, {240.0f, 110.0f},
                               kSunny, "OK", 56.0f, kInk);
  del->AddListener([handle] {
    if (TextEntry* e = handle.get()) e->Delete();
  });
  cancel->AddListener([handle] {
    if (TextEntry* e = handle.get()) e->Cancel();
  });
  ok->AddListener([handle] {
    if (TextEntry* e = handle.get()) e->Confirm();
  });
  // The TextEntry sits on the popup itself, so it is inactive together with it until the popup is
  // shown.
  popup->SetActive(false);
  return entry;
}
}  // namespace

eng::ScrollRect* BuildAccountPage(eng::World& world, eng::GameObject* card, eng::GameObject* settingsPopup) {
  eng::World& w = world;
  // A page in the place of the information lists, shown by its tab as they are.
  eng::GameObject* view =
      Node(w, "AccountList", card, {0.5f, 0.5f}, {0.0f, -265.0f}, {kPageWidth, kPageHeight});
  Paint(view, kWell, 30.0f, true);
  auto* scroll = view->AddComponent<eng::ScrollRect>();
  // The content is exactly as large as the view, so there is nothing to scroll to.
  scroll->vertical = false;
  eng::GameObject* content =
      Node(w, "Content", view, {0.5f, 1.0f}, {0.0f, 0.0f}, {kPageWidth, kPageHeight}, {0.5f, 1.0f});
  scroll->content = content;

  auto* panel = view->AddComponent<AccountPanel>();
  auto line = [&](const std::string& name, float y, float width, float x, float size, glm::vec4 color) {
    eng::Text* t = TextAt(w, name, content, {0.5f, 1.0f}, {x, y}, {width, 70.0f}, "", size, color, false,
                          eng::TextAlign::Left);
    t->shrinkToFit = true;
    return t;
  };
  panel->status = line("AccountStatus", -60.0f, kLine, 0.0f, 36.0f, kMuted);
  // Text and button share the row: the text spans -370 to 100 and the button 140 to 370, which
  // together fill the 740 line with a gap of 40. The code row below uses the same split.
  panel->name = line("AccountName", -160.0f, 470.0f, -135.0f, 44.0f, kWhite);
  panel->nameButton = MakeButton(w, "AccountNameButton", content, {0.5f, 1.0f}, {255.0f, -160.0f},
                                 {230.0f, 90.0f}, kTurquoise, "CHANGE", 40.0f, kWhite);
  panel->code = line("AccountCode", -270.0f, 470.0f, -135.0f, 44.0f, kWhite);
  panel->showCodeButton = MakeButton(w, "AccountShowCodeButton", content, {0.5f, 1.0f}, {255.0f, -270.0f},
                                     {230.0f, 90.0f}, kTurquoise, "SHOW CODE", 36.0f, kWhite);
  panel->enterCodeButton = MakeButton(w, "AccountEnterCodeButton", content, {0.5f, 1.0f}, {0.0f, -380.0f},
                                      {560.0f, 100.0f}, kSunny, "ENTER A CODE", 46.0f, kInk);
  eng::Text* message = TextAt(w, "AccountMessage", content, {0.5f, 1.0f}, {0.0f, -510.0f}, {kLine, 130.0f},
                              "", 34.0f, kWhite, false, eng::TextAlign::Left);
  // The box is 130 high for longer messages; a short one starts at its top, close under the ENTER
  // A CODE button.
  message->alignTop = true;
  panel->message = message;
  // Parented to the settings popup and not to this page, so the keypad's dim layer stretches over
  // the whole popup.
  panel->entry = BuildKeypad(w, settingsPopup);

  const eng::Handle<AccountPanel> handle(panel);
  // The locker is looked up when the callback runs, so it need not exist while the page is built;
  // if there is none, nothing is synchronised.
  panel->onLinked = [handle] {
    if (AccountPanel* p = handle.get())
      if (Locker* locker = p->world().FindObjectOfType<Locker>(true)) locker->Syncronise();
  };
  panel->nameButton->AddListener([handle] {
    if (AccountPanel* p = handle.get()) p->ChangeName();
  });
  panel->showCodeButton->AddListener([handle] {
    if (AccountPanel* p = handle.get()) p->ShowCode();
  });
  panel->enterCodeButton->AddListener([handle] {
    if (AccountPanel* p = handle.get()) p->EnterCode();
  });
  return scroll;
}

}  // namespace game
