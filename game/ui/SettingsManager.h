#pragma once
#include <array>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace game {

// A picture as the settings screen swaps it onto an image: a picture file (may be empty) and a tint.
struct SettingsPicture {
  std::string picture;
  glm::vec4 color{1.0f};
};

// The settings screen: music and sound-effect switches (sliders that snap to 0 or 1, stored as the
// preferences "music" and "sfx"), the information texts in English or Romanian, the information lists
// and the terms popup that stays until the player accepts the terms ("acceptTerms").
class SettingsManager : public eng::Component {
 public:
  // Scene-set.
  eng::Handle<eng::GameObject> settingsPopup;
  eng::Handle<eng::Slider> sliderSFX, sliderMusic;
  std::array<SettingsPicture, 2> musicPic;         // switch icon: off, on
  std::array<SettingsPicture, 2> color;            // switch background: off, on
  std::vector<eng::Handle<eng::AudioSource>> src;  // sound-effect sources whose volume follows "sfx"
  std::vector<eng::Handle<eng::ScrollRect>> lists;
  std::vector<eng::Handle<eng::Image>> tabs;  // one per list, in the same order: the shown one is marked
  glm::vec4 tabColor{1.0f}, activeTabColor{1.0f};
  eng::Handle<eng::GameObject> termsPopup;
  // Texts per language: entry 1 English, entry 0 Romanian.
  std::array<std::string, 2> temrsOfServiceText, policyText, contactText, introText;
  std::vector<eng::Handle<eng::Text>> terms, privacy;
  eng::Handle<eng::Text> contact, intro;
  std::vector<eng::Handle<eng::Text>> currentLanguageDisplay;

  int languageIndex = 0;  // 1 English, 0 Romanian
  int shownList = 0;      // the information list (and marked tab) showing; -1 for none

  static constexpr const char* MusicKey = "music";
  static constexpr const char* SfxKey = "sfx";
  static constexpr const char* AcceptTermsKey = "acceptTerms";
  static constexpr float MusicOnVolume = 0.5f;

  void Start() override;

  void UpdateMusicSetting(int value);
  void UpdateMusicSetting();  // follows the slider
  void ChangeMusicSetting();  // toggles
  void UpdateSFXSetting(int value);
  void UpdateSFXSetting();
  void ChangeSFXSetting();
  void UpdateSliderUI(eng::Slider* slider);
  void ChangeInfoLanguage();
  void CheckTermsPopup();
  void ShowTerms();
  void AcceptTerms();
  void ShowList(int index);
  // Every list back at its top, as the texts change under it.
  void ResetScroll();

  bool MusicOn() const;
  bool SfxOn() const;
  bool TermsShown() const;

 private:
  std::vector<glm::vec3> listTops_;  // each list's content where it rests at its top (taken at start)
};

}  // namespace game
