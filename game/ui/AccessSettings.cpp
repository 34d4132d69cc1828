/*
 * Runs the settings page for the accessibility switches and the move keys. Taps change a
 * preference or put one key button into waiting, and Update gives the next bindable key to that
 * move. Refresh then redraws the captions, knobs and words from the stored values, so the widgets
 * hold no state of their own. AddAccessSnapshot reports the same values to the driver.
 */
#include "game/ui/AccessSettings.h"

#include "engine/core/World.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/UiDisplay.h"
#include "game/ui/SettingsManager.h"

namespace game {

namespace {
// Indexed by shownLanguage_: 0 is Romanian, 1 is English.
const char* const kPressAKey[2] = {"apasă o tastă", "press a key"};  // Romanian, English
// The order follows the RunnerKey values, which index this array.
const char* const kMoveNames[kRunnerKeyCount] = {"left", "right", "jump", "slide"};
}  // namespace

void AccessSettings::OnEnable() {
  Refresh();
}

// Leaving the page while a key button waits leaves the binding as it was.
void AccessSettings::OnDisable() {
  remapping_.reset();
}

bool AccessSettings::English() const {
  const SettingsManager* s = settings.get();
  // Without a settings manager the page falls back to English.
  return !s || s->languageIndex == 1;
}

void AccessSettings::Toggle(size_t index) {
  if (index >= switches.size() || !switches[index].key) return;
  eng::KeyValueStore& prefs = world().prefs();
  // Any stored value other than 0 counts as on, so the first toggle turns it into 0; after that
  // the value alternates between 0 and 1.
  prefs.SetInt(switches[index].key, prefs.GetInt(switches[index].key, 0) != 0 ? 0 : 1);
  // Called for each switch, since it just reads the preference again; only the larger-text switch
  // alters the result.
  Access::ApplyTextScale(world());
  Refresh();
}

void AccessSettings::StartRemap(RunnerKey move) {
  // A second tap on the waiting button cancels, while a tap on another button moves the wait
  // there, so at most one waits.
  remapping_ = remapping_ == move ? std::nullopt : std::optional<RunnerKey>(move);
  Refresh();
}

void AccessSettings::Update() {
  const int language = English() ? 1 : 0;
  // The language is changed outside this page, so it is compared on each update and the page
  // redrawn only when it differs.
  if (language != shownLanguage_) Refresh();
  const std::vector<std::string>& keys = world().input.keysDown();
  if (!remapping_ || keys.empty()) return;
  // The first key pressed is bound; Escape (or any key that cannot be) leaves the binding as it was.
  if (Access::Bindable(keys.front())) Access::Bind(world(), *remapping_, keys.front());
  // Cleared before Refresh, or the caption would go on asking for a key.
  remapping_.reset();
  Refresh();
}

void AccessSettings::Refresh() {
  const bool english = English();
  shownLanguage_ = english ? 1 : 0;
  for (const Words& w : words)
    if (eng::Text* t = w.text.get()) t->text = english ? w.en : w.ro;
  const eng::KeyValueStore& prefs = world().prefs();
  for (const Switch& s : switches) {
    const bool on = s.key && prefs.GetInt(s.key, 0) != 0;
    if (eng::GameObject* knob = s.knob.get()) {
      // The knob sits half the travel to either side of its parent's origin: a travel of 40 puts
      // it at 20 when on and -20 when off.
      knob->transform.localPosition.x = (on ? 0.5f : -0.5f) * knobTravel;
      if (auto* img = knob->GetComponent<eng::Image>()) img->color = on ? onColor : offColor;
    }
  }
  // An empty remapping_ equals no move, so each caption then shows its bound key.
  for (int m = 0; m < kRunnerKeyCount; ++m)
    if (eng::Text* t = keyCaptions[size_t(m)].get())
      t->text = remapping_ == RunnerKey(m) ? kPressAKey[shownLanguage_]
                                           : Access::BoundKeyName(world(), RunnerKey(m));
}

void AddAccessSnapshot(eng::World& world, nlohmann::ordered_json& j) {
  const eng::KeyValueStore& prefs = world.prefs();
  for (const char* key : {Access::TapControlsKey, Access::ReducedMotionKey, Access::LargerTextKey})
    j[key] = prefs.GetInt(key, 0) != 0 ? 1 : 0;
  // This is the scale in force on the display, whereas "largerText" above is the stored wish.
  j["textScale"] = world.Owned<eng::UiDisplay>().textScale;
  nlohmann::ordered_json keys;
  for (int m = 0; m < kRunnerKeyCount; ++m) keys[kMoveNames[m]] = Access::BoundKeyName(world, RunnerKey(m));
  j["keys"] = keys;
  const AccessSettings* page = world.FindObjectOfType<AccessSettings>(true);
  // With no page in the scene nothing can be waiting, and "remapping" is null.
  const std::optional<RunnerKey> waiting = page ? page->remapping() : std::nullopt;
  j["remapping"] = waiting ? nlohmann::ordered_json(kMoveNames[int(*waiting)]) : nlohmann::ordered_json();
}

}  // namespace game
