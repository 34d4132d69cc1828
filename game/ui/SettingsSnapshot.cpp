/*
 * Collects the settings state from several live scene objects into one JSON object. The switches,
 * language and popups come from the SettingsManager, the volume from the music object's audio
 * source, and the account page from its panel. Keys keep their insertion order, so the order of
 * assignments is the order of the output.
 */
#include "game/ui/SettingsSnapshot.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "game/ui/AccessSettings.h"
#include "game/ui/AccountPanel.h"
#include "game/ui/AudioManager.h"
#include "game/ui/SettingsManager.h"
#include "game/ui/TextEntry.h"

namespace game {

nlohmann::ordered_json SettingsSnapshot(eng::World& world) {
  const SettingsManager* s = world.FindObjectOfType<SettingsManager>(true);
  if (!s) return nullptr;
  nlohmann::ordered_json j;
  j["music"] = s->MusicOn() ? 1 : 0;
  j["sfx"] = s->SfxOn() ? 1 : 0;
  j["language"] = s->languageIndex == 1 ? "EN" : "RO";
  j["termsPopup"] = s->TermsShown();
  j["tab"] = s->shownList;
  const eng::GameObject* popup = s->settingsPopup.get();
  j["open"] = popup && popup->activeInHierarchy();
  const eng::GameObject* music = world.Find(kBackgroundMusic);
  const auto* source = music ? music->GetComponent<eng::AudioSource>() : nullptr;
  // Null tells a missing music object or audio source apart from a volume of 0.
  j["musicVolume"] = source ? nlohmann::ordered_json(source->volume) : nlohmann::ordered_json(nullptr);
  AddAccessSnapshot(world, j);
  // The account page as the player reads it, and the keypad when it is up.
  if (const AccountPanel* a = world.FindObjectOfType<AccountPanel>(true)) {
    auto text = [](const eng::Handle<eng::Text>& t) { return t ? t->text : std::string(); };
    const TextEntry* e = a->entry.get();
    // The entry is null unless the keypad is open, and a text widget that is not set reads as an
    // empty string.
    j["account"] = {
        {"shown", a->gameObject()->activeInHierarchy()},
        {"status", text(a->status)},
        {"name", text(a->name)},
        {"code", text(a->code)},
        {"message", a->lastMessage()},
        {"entry", e && e->open() ? nlohmann::ordered_json{{"title", e->caption()}, {"text", e->text()}}
                                 : nlohmann::ordered_json()}};
  }
  return j;
}

}  // namespace game
