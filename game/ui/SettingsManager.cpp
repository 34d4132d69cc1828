/*
 * Runs the settings screen: the music and effects switches, the language of the texts, the terms
 * popup and the tabs that pick one list. Both switches follow one path, which reduces the value to
 * 0 or 1, stores it, moves the slider and sets the volume. Start sends the stored values down that
 * same path, so sliders and sound agree with the preferences from the beginning. MusicOn and SfxOn
 * read the preferences, not the sliders.
 */
#include "game/ui/SettingsManager.h"

#include "engine/core/World.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/AudioManager.h"

namespace game {

namespace {

// A missing slider counts as off.
bool On(const eng::Slider* s) {
  return s && s->value > 0.5f;
}

void Apply(eng::Image* img, const SettingsPicture& p) {
  if (!img) return;
  img->picture = p.picture;
  img->color = p.color;
}

// Accepts a null parent, so lookups can be nested and a gap at any level ends in null.
eng::Transform* Child(eng::Transform* t, size_t i) {
  return t && i < t->children().size() ? t->children()[i] : nullptr;
}
}  // namespace

void SettingsManager::Start() {
  // Must run before ChangeInfoLanguage, whose ResetScroll puts the lists back to these positions.
  // A missing list still gets an entry, which keeps the indices in step with `lists`.
  for (const auto& l : lists) {
    const eng::ScrollRect* s = l.get();
    const eng::GameObject* c = s ? s->content.get() : nullptr;
    listTops_.push_back(c ? c->transform.localPosition : glm::vec3(0.0f));
  }
  ShowList(shownList);
  ChangeInfoLanguage();  // languageIndex starts at 0, so the screen opens in English
  CheckTermsPopup();
  eng::KeyValueStore& prefs = world().prefs();
  // With nothing stored yet the music counts as on, and the call writes that choice back.
  UpdateMusicSetting(prefs.GetInt(MusicKey, 1));
  UpdateSFXSetting(prefs.GetInt(SfxKey, 1));
}

void SettingsManager::UpdateMusicSetting(int value) {
  value = value > 0 ? 1 : 0;  // a stored value out of range reads as a switch
  world().prefs().SetInt(MusicKey, value);
  if (eng::Slider* s = sliderMusic.get()) {
    s->value = float(value);  // set quietly: the slider's own listener would come back here
    UpdateSliderUI(s);
  }
  // The music always runs; off is silence, so switching on again needs no restart.
  if (eng::GameObject* o = world().Find(kBackgroundMusic))
    if (auto* music = o->GetComponent<eng::AudioSource>()) {
      if (!music->isPlaying()) music->Play();
      music->volume = float(value) * MusicOnVolume;
    }
}

void SettingsManager::UpdateMusicSetting() {
  UpdateMusicSetting(On(sliderMusic.get()) ? 1 : 0);
}
// Goes by the slider's current side and sets the opposite; UpdateMusicSetting() without an
// argument takes over the side the slider is on.
void SettingsManager::ChangeMusicSetting() {
  UpdateMusicSetting(On(sliderMusic.get()) ? 0 : 1);
}

void SettingsManager::UpdateSFXSetting(int value) {
  value = value > 0 ? 1 : 0;
  world().prefs().SetInt(SfxKey, value);
  if (eng::Slider* s = sliderSFX.get()) {
    s->value = float(value);
    UpdateSliderUI(s);
  }
  // Effects play at full volume or none; the music has its own level, MusicOnVolume.
  for (const auto& h : src)
    if (eng::AudioSource* a = h.get()) a->volume = float(value);
}

void SettingsManager::UpdateSFXSetting() {
  UpdateSFXSetting(On(sliderSFX.get()) ? 1 : 0);
}
void SettingsManager::ChangeSFXSetting() {
  UpdateSFXSetting(On(sliderSFX.get()) ? 0 : 1);
}

// The switch's knob is child 0 of the slider's child 2; the icon is child 0 of the knob.
void SettingsManager::UpdateSliderUI(eng::Slider* slider) {
  if (!slider) return;
  // Entry 0 of `color` and `musicPic` is the off look, entry 1 the on look.
  const size_t on = On(slider) ? 1 : 0;
  eng::Transform* knob = Child(Child(&slider->transform(), 2), 0);
  if (!knob) return;
  // The knob sits at the end of the track its value points to.
  auto* track = slider->GetComponent<eng::RectTransform>();
  auto* knobRect = knob->gameObject()->GetComponent<eng::RectTransform>();
  // The knob travels only the width it leaves free: on a track of 100 with a knob of 40, value 1
  // puts it at 30 and value 0 at -30.
  if (track && knobRect) knob->localPosition.x = (slider->value - 0.5f) * (track->size.x - knobRect->size.x);
  Apply(knob->gameObject()->GetComponent<eng::Image>(), color[on]);
  if (eng::Transform* icon = Child(knob, 0))
    Apply(icon->gameObject()->GetComponent<eng::Image>(), musicPic[on]);
}

void SettingsManager::ChangeInfoLanguage() {
  // Flips between 0 and 1; each text array holds its English version at 1 and the Romanian one at
  // 0.
  languageIndex = (languageIndex + 1) % 2;
  const size_t i = size_t(languageIndex);
  for (const auto& t : terms)
    if (eng::Text* w = t.get()) w->text = temrsOfServiceText[i];
  for (const auto& t : privacy)
    if (eng::Text* w = t.get()) w->text = policyText[i];
  if (eng::Text* w = contact.get()) w->text = contactText[i];
  if (eng::Text* w = intro.get()) w->text = introText[i];
  for (const auto& t : currentLanguageDisplay)
    if (eng::Text* w = t.get()) w->text = languageIndex == 1 ? "EN" : "RO";
  // The new text may differ in length, so an old scroll offset would point to an unrelated place.
  ResetScroll();
}

void SettingsManager::ResetScroll() {
  // The second bound matters before Start has recorded the tops: nothing is moved then.
  for (size_t i = 0; i < lists.size() && i < listTops_.size(); ++i)
    if (eng::ScrollRect* s = lists[i].get())
      if (eng::GameObject* c = s->content.get()) c->transform.localPosition = listTops_[i];
}

// A missing key reads as 0, so the popup comes up at each start until AcceptTerms has stored 1.
void SettingsManager::CheckTermsPopup() {
  if (world().prefs().GetInt(AcceptTermsKey, 0) == 0) ShowTerms();
}

void SettingsManager::ShowTerms() {
  if (eng::GameObject* p = termsPopup.get()) p->SetActive(true);
}

void SettingsManager::AcceptTerms() {
  world().prefs().SetInt(AcceptTermsKey, 1);
  if (eng::GameObject* p = termsPopup.get()) p->SetActive(false);
}

// Lists and tabs are paired by index. An index out of range becomes -1, which matches none: all
// lists hide and every tab takes tabColor.
void SettingsManager::ShowList(int index) {
  if (index < 0 || size_t(index) >= lists.size()) index = -1;
  shownList = index;
  for (size_t i = 0; i < lists.size(); ++i)
    if (eng::ScrollRect* s = lists[i].get()) s->gameObject()->SetActive(int(i) == index);
  for (size_t i = 0; i < tabs.size(); ++i)
    if (eng::Image* t = tabs[i].get()) t->color = int(i) == index ? activeTabColor : tabColor;
}

bool SettingsManager::MusicOn() const {
  return world().prefs().GetInt(MusicKey, 1) != 0;
}
bool SettingsManager::SfxOn() const {
  return world().prefs().GetInt(SfxKey, 1) != 0;
}
// False also while the popup itself is active but one of its parents is not.
bool SettingsManager::TermsShown() const {
  const eng::GameObject* p = termsPopup.get();
  return p && p->activeInHierarchy();
}

}  // namespace game
