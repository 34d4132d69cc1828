#pragma once
#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"
#include "game/ui/Access.h"

namespace game {

class SettingsManager;

// The ACCESS page of the settings: its three switches and the four key buttons, in English or Romanian as
// the settings' language. A key button waits for the next key ("press a key"); Escape or a second tap
// leaves the binding as it was.
class AccessSettings : public eng::Component {
 public:
  // Scene-set.
  struct Switch {
    eng::Handle<eng::Button> button;
    eng::Handle<eng::GameObject> knob;
    const char* key = nullptr;
  };
  std::array<Switch, 3> switches;  // tap controls, reduced motion, larger text
  std::array<eng::Handle<eng::Button>, kRunnerKeyCount> keyButtons;
  std::array<eng::Handle<eng::Text>, kRunnerKeyCount> keyCaptions;
  // Texts that change with the language: each with its English and Romanian words.
  struct Words {
    eng::Handle<eng::Text> text;
    std::string en, ro;
  };
  std::vector<Words> words;
  eng::Handle<SettingsManager> settings;
  float knobTravel = 0.0f;  // canvas units from the off end to the on end
  glm::vec4 onColor{1.0f}, offColor{1.0f};

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void Toggle(size_t index);
  void StartRemap(RunnerKey move);
  std::optional<RunnerKey> remapping() const { return remapping_; }
  bool English() const;
  void Refresh();

 private:
  std::optional<RunnerKey> remapping_;
  int shownLanguage_ = -1;
};

// The page's settings for the driver's snapshot, added to `settings`: "tapControls", "reducedMotion",
// "largerText" (0 or 1, as stored), "textScale" (the interface's, applied), "keys" (the bound key of each move)
// and "remapping" (the move whose key button waits for a key, else null).
void AddAccessSnapshot(eng::World& world, nlohmann::ordered_json& settings);

}  // namespace game
