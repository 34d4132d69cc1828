/*
 * Builds the settings popup and the welcome popup with the terms, both under the menu panel,
 * together with the audio manager and the settings manager behind them. The widgets come first,
 * then the manager receives them along with the texts in both languages and the effect sources
 * gathered from the click, coin, runner and shop sounds. Listeners are bound last and reach the
 * manager and the popup through handles. The anonymous helpers make the parts used more than once:
 * switches, scrolling lists and text blocks.
 */
#include <string>

#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/effects/ClickSound.h"
#include "game/items/ItemShop.h"
#include "game/run/PoolingManager.h"
#include "game/runner/DeathSound.h"
#include "game/runner/Norrik.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneSound.h"
#include "game/scenes/SceneUi.h"
#include "game/scenes/UiPalette.h"
#include "game/ui/AudioManager.h"
#include "game/ui/SettingsManager.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {
using namespace sceneui;

// ---- Scene values ----
const glm::vec4 kDim{0.04f, 0.05f, 0.12f, 0.72f};
const glm::vec4 kCard{0.12f, 0.16f, 0.28f, 0.97f};
// The music switch's icon takes this colour in the off entry of musicPic; white is the on entry.
const glm::vec4 kOffIcon{0.30f, 0.32f, 0.40f, 1.0f};

// Every control at least 44 CSS pixels on a 390-pixel-wide phone (122 canvas units); body text 14 (39).
constexpr float kSwitchWidth = 240.0f, kSwitchHeight = 124.0f, kKnob = 108.0f;
constexpr float kInfoFont = 40.0f;
// Must equal the number of tab names, captions and entries in settings->lists, since one index
// runs through them all.
constexpr int kTabs = 5;
// Neighbouring tabs stand 174 - 168 = 6 units apart, and five of them span 4 * 174 + 168 = 864 of
// the card's 900.
constexpr float kTabWidth = 168.0f, kTabStep = 174.0f;
// Every tab's caption at one size, the longest ("ACCOUNT") fitting its tab, and none under 14 CSS pixels.
constexpr float kTabCaptionSize = 39.0f;

const char* const kLanguages[2] = {"ro", "en"};  // entry 1 English, entry 0 Romanian

// Loads one text in both languages, in the order of kLanguages: "terms" gives Text/terms_ro.txt at
// index 0 and Text/terms_en.txt at index 1.
std::array<std::string, 2> Texts(eng::World& w, const std::string& stem) {
  return {LoadTextAsset(w, "Text/" + stem + "_" + kLanguages[0] + ".txt"),
          LoadTextAsset(w, "Text/" + stem + "_" + kLanguages[1] + ".txt")};
}

// A switch drawn as a slider: child 0 the track, child 1 the fill area, child 2 the knob's slide area
// whose child 0 is the knob and the knob's child 0 the icon. A tap toggles it; a drag sets it.
eng::Slider* MakeSwitch(eng::World& w, const std::string& name, eng::GameObject* parent, glm::vec2 pos) {
  eng::GameObject* o = Node(w, name, parent, {0.5f, 1.0f}, pos, {kSwitchWidth, kSwitchHeight});
  auto* slider = o->AddComponent<eng::Slider>();
  // The button shares the slider's object, so BuildSettings can fetch it from the returned slider
  // to bind the tap.
  o->AddComponent<eng::Button>();
  Paint(Stretched(w, "Background", o), kSwitchTrack, kSwitchHeight * 0.5f, true);
  // Left unpainted, but it must be made here: without it the slide area would move from child 1 up
  // to the fill area's place.
  Stretched(w, "Fill Area", o);
  eng::GameObject* area = Stretched(w, "Handle Slide Area", o);
  eng::GameObject* knob = Node(w, "Handle", area, {0.5f, 0.5f}, {0.0f, 0.0f}, {kKnob, kKnob});
  Paint(knob, kSwitchOnKnob, kKnob * 0.5f);
  Paint(Node(w, "Icon", knob, {0.5f, 0.5f}, {0.0f, 0.0f}, {kKnob * 0.4f, kKnob * 0.4f}), kWhite,
        kKnob * 0.2f);
  return slider;
}

// A scrollable text list, clipped to its well.
eng::ScrollRect* MakeList(eng::World& w, const std::string& name, eng::GameObject* parent,
                          float contentHeight) {
  // Its foot leaves room for SHOW HINTS AGAIN above CLOSE.
  eng::GameObject* view = Node(w, name, parent, {0.5f, 0.5f}, {0.0f, -185.0f}, {800.0f, 440.0f});
  Paint(view, kWell, 30.0f, true);
  auto* scroll = view->AddComponent<eng::ScrollRect>();
  scroll->clampContent = true;  // a drag stops at the text's ends instead of leaving the well empty
  // Anchor and pivot are both at the top, so the content hangs from 20 units below the well's
  // upper edge and its extra height runs downwards. Its 740 width leaves 30 on either side of the
  // 800 well.
  eng::GameObject* content =
      Node(w, "Content", view, {0.5f, 1.0f}, {0.0f, -20.0f}, {740.0f, contentHeight}, {0.5f, 1.0f});
  scroll->content = content;
  return scroll;
}

// Here `y` is the distance from the content's top to the block's top. The node is placed by its
// middle, hence the added half height: the contact text with y 520 and height 400 sits at -720 and
// covers 520 to 920 of its 940-high content.
eng::Text* InfoText(eng::World& w, const std::string& name, eng::GameObject* content, float y, float height) {
  eng::Text* t = TextAt(w, name, content, {0.5f, 1.0f}, {0.0f, -y - height * 0.5f}, {740.0f, height}, "",
                        kInfoFont, kWhite, false, eng::TextAlign::Left);
  t->alignTop = true;
  return t;
}

}  // namespace

// Without a UI or menu panel nothing is built, and refs.audioManager and refs.settings are left as
// they were. Later users of those two must therefore allow for null.
void BuildSettings(eng::World& world, GameSceneRefs& refs) {
  eng::World& w = world;
  if (!refs.ui || !refs.ui->menuPanel) return;
  eng::GameObject* menu = refs.ui->menuPanel.get();

  // ---- Sound effects: one source for the runner's effects, played through the audio manager ----
  eng::GameObject* audioObject = w.CreateObject("AudioManager");
  auto* audio = audioObject->AddComponent<AudioManager>();
  audio->soundsAudioSource = AddSound(audioObject, "jump.ogg", false, 1.0f);
  LoadEffects(*audio);
  refs.audioManager = audio;
  if (refs.norrik) {
    refs.norrik->audioManager = audio;
    // Joining the runner's own sources means the loop over norrik->audioSources further down sees
    // this one too.
    refs.norrik->audioSources.push_back(audio->soundsAudioSource);
    if (auto* death = refs.norrik->GetComponent<DeathSound>()) death->audioManager = audio;
  }

  // ---- The settings popup, over the menu ----
  eng::GameObject* popup = Stretched(w, "SettingsPanel", menu);
  Paint(popup, kDim, 0.0f, true);  // keeps presses off the menu underneath
  eng::GameObject* card = Node(w, "Card", popup, {0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 1560.0f});
  Paint(card, kCard, 70.0f);
  TextAt(w, "Title", card, {0.5f, 1.0f}, {0.0f, -110.0f}, {860.0f, 140.0f}, "SETTINGS", 110.0f, kSunny);

  TextAt(w, "MusicCaption", card, {0.5f, 1.0f}, {-170.0f, -280.0f}, {440.0f, 100.0f}, "Music", 64.0f, kWhite,
         true, eng::TextAlign::Left);
  // The rows are 140 apart and a switch is 124 high, which leaves 16 units between one switch and
  // the next.
  eng::Slider* music = MakeSwitch(w, "MusicToggle", card, {230.0f, -280.0f});
  TextAt(w, "SfxCaption", card, {0.5f, 1.0f}, {-170.0f, -420.0f}, {440.0f, 100.0f}, "Sound effects", 64.0f,
         kWhite, true, eng::TextAlign::Left);
  eng::Slider* sfx = MakeSwitch(w, "SfxToggle", card, {230.0f, -420.0f});

  TextAt(w, "LanguageCaption", card, {0.5f, 1.0f}, {-170.0f, -560.0f}, {440.0f, 100.0f}, "Language", 64.0f,
         kWhite, true, eng::TextAlign::Left);
  // Receives the button's label, which the manager later gets as currentLanguageDisplay.
  eng::Text* languageCaption = nullptr;
  eng::Button* language =
      MakeButton(w, "LanguageButton", card, {0.5f, 1.0f}, {230.0f, -560.0f}, {kSwitchWidth, kSwitchHeight},
                 kSunny, "EN", 60.0f, kInk, &languageCaption);

  // Tabs over the information lists and the account page.
  const char* tabNames[kTabs] = {"TermsTab", "PrivacyTab", "AboutTab", "AccountTab", "AccessTab"};
  const char* tabCaptions[kTabs] = {"TERMS", "PRIVACY", "ABOUT", "ACCOUNT", "ACCESS"};
  std::vector<eng::Button*> tabs;
  for (int i = 0; i < kTabs; ++i) {
    eng::Text* tabCaption = nullptr;
    // Centres the row on the card: with five tabs the middle index is 2, so tab 0 lies at -2 * 174
    // = -348, tab 2 at 0 and tab 4 at 348. The outer edges reach 432, inside the card's half width
    // of 450.
    tabs.push_back(MakeButton(w, tabNames[i], card, {0.5f, 0.5f},
                              {(float(i) - float(kTabs - 1) * 0.5f) * kTabStep, 102.0f}, {kTabWidth, 124.0f},
                              kTurquoise, tabCaptions[i], kTabCaptionSize, kInk, &tabCaption));
    tabCaption->shrinkToFit = true;
  }

  // The lists made by MakeList share one place on the card, so only one may be active at a time.
  eng::ScrollRect* termsList = MakeList(w, "TermsList", card, 1400.0f);
  eng::Text* termsText = InfoText(w, "Text", termsList->content.get(), 0.0f, 1400.0f);
  eng::ScrollRect* privacyList = MakeList(w, "PrivacyList", card, 1400.0f);
  eng::Text* privacyText = InfoText(w, "Text", privacyList->content.get(), 0.0f, 1400.0f);
  eng::ScrollRect* aboutList = MakeList(w, "AboutList", card, 940.0f);
  eng::Text* introText = InfoText(w, "Intro", aboutList->content.get(), 0.0f, 500.0f);
  eng::Text* contactText = InfoText(w, "Contact", aboutList->content.get(), 520.0f, 400.0f);
  eng::ScrollRect* accountPage = BuildAccountPage(w, card, popup);

  // Measured from the card's middle, the button's top is at -780 + 110 + 75 = -595 and the lists
  // end at -185 - 220 = -405, so 190 units stay free between them.
  eng::Button* close = MakeButton(w, "SettingsCloseButton", card, {0.5f, 0.0f}, {0.0f, 110.0f},
                                  {520.0f, 150.0f}, kSunny, "CLOSE", 76.0f, kInk);

  // ---- The terms popup: up over the menu until the player accepts ----
  eng::GameObject* termsPopup = Stretched(w, "TermsPopup", menu);
  Paint(termsPopup, kDim, 0.0f, true);
  eng::GameObject* termsCard = Node(w, "Card", termsPopup, {0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 1400.0f});
  Paint(termsCard, kCard, 70.0f);
  TextAt(w, "Title", termsCard, {0.5f, 1.0f}, {0.0f, -100.0f}, {860.0f, 120.0f}, "WELCOME", 100.0f, kSunny);
  eng::GameObject* termsWell = Node(w, "Well", termsCard, {0.5f, 0.5f}, {0.0f, 60.0f}, {800.0f, 960.0f});
  Paint(termsWell, kWell, 30.0f, true);
  // Built by hand because MakeList has a fixed 440-high well, while this one is 960 high for the
  // same 1400 of text.
  auto* termsScroll = termsWell->AddComponent<eng::ScrollRect>();
  termsScroll->clampContent = true;
  eng::GameObject* termsContent =
      Node(w, "Content", termsWell, {0.5f, 1.0f}, {0.0f, -20.0f}, {740.0f, 1400.0f}, {0.5f, 1.0f});
  termsScroll->content = termsContent;
  eng::Text* popupTerms = InfoText(w, "Terms", termsContent, 0.0f, 1400.0f);
  eng::Button* accept = MakeButton(w, "AcceptTermsButton", termsCard, {0.5f, 0.0f}, {0.0f, 120.0f},
                                   {600.0f, 160.0f}, kSunny, "ACCEPT", 80.0f, kInk);

  // ---- The manager ----
  eng::GameObject* managerObject = w.CreateObject("SettingsManager");
  auto* settings = managerObject->AddComponent<SettingsManager>();
  settings->settingsPopup = popup;
  settings->sliderMusic = music;
  settings->sliderSFX = sfx;
  // Entry 0 is the off state and entry 1 the on state, here and in musicPic.
  settings->color = {SettingsPicture{"", kSwitchOffKnob}, SettingsPicture{"", kSwitchOnKnob}};
  settings->musicPic = {SettingsPicture{"", kOffIcon}, SettingsPicture{"", kWhite}};
  // ---- Settings that let every player play: their own page ----
  eng::ScrollRect* accessPage = BuildAccessPage(w, card, settings);
  // The order must follow tabNames, because each tab passes its own index to ShowList. The access
  // page is built just above, not beside the other pages, since it needs the manager.
  settings->lists = {termsList, privacyList, aboutList, accountPage, accessPage};
  for (eng::Button* tab : tabs) settings->tabs.push_back(tab->GetComponent<eng::Image>());
  settings->tabColor = kTurquoise;
  settings->activeTabColor = kSunny;
  settings->termsPopup = termsPopup;
  settings->temrsOfServiceText = Texts(w, "terms");
  settings->policyText = Texts(w, "privacy");
  settings->contactText = Texts(w, "contact");
  settings->introText = Texts(w, "intro");
  // The terms appear twice, in the settings tab and in the welcome popup, so both text fields are
  // handed over.
  settings->terms = {termsText, popupTerms};
  settings->privacy = {privacyText};
  settings->contact = contactText;
  settings->intro = introText;
  settings->currentLanguageDisplay = {languageCaption};
  // Added directly, so the shared effect source is in the list even in a scene without a runner.
  settings->src.push_back(audio->soundsAudioSource);
  if (refs.canvas)
    if (auto* click = refs.canvas->GetComponent<ClickSound>()) settings->src.push_back(click->source);
  // The list is filled once, from what exists now. An effect source made by a later build step is
  // not in it unless that step adds it through refs.settings.
  if (refs.poolingManager)
    for (const auto& s : refs.poolingManager->coinAudio) settings->src.push_back(s);
  if (refs.norrik)
    for (const auto& s : refs.norrik->audioSources) settings->src.push_back(s);
  if (refs.itemShop) {
    settings->src.push_back(refs.itemShop->attmeptBuyAudioSource);  // the shop's "denied"
    settings->src.push_back(refs.itemShop->boughtAudioSource);
  }
  refs.settings = settings;

  // ---- Bindings ----
  const eng::Handle<SettingsManager> sm(settings);
  const eng::Handle<eng::GameObject> popupHandle(popup);
  // Turns a function taking the manager into a listener without arguments. The handle is captured
  // by value and looked up on each press, so a press after the manager is gone does nothing.
  auto with = [sm](auto fn) {
    return [sm, fn] {
      if (SettingsManager* s = sm.get()) fn(*s);
    };
  };
  music->GetComponent<eng::Button>()->AddListener(with([](SettingsManager& s) { s.ChangeMusicSetting(); }));
  sfx->GetComponent<eng::Button>()->AddListener(with([](SettingsManager& s) { s.ChangeSFXSetting(); }));
  // A drag arrives here and a tap through the button above. The new value is not passed on, as the
  // manager already holds the slider.
  music->onValueChanged.push_back([sm](float) {
    if (SettingsManager* s = sm.get()) s->UpdateMusicSetting();
  });
  sfx->onValueChanged.push_back([sm](float) {
    if (SettingsManager* s = sm.get()) s->UpdateSFXSetting();
  });
  language->AddListener(with([](SettingsManager& s) { s.ChangeInfoLanguage(); }));
  // The index is captured by value, so the fourth tab keeps calling ShowList(3) after the loop has
  // ended.
  for (int i = 0; i < kTabs; ++i)
    tabs[size_t(i)]->AddListener(with([i](SettingsManager& s) { s.ShowList(i); }));
  accept->AddListener(with([](SettingsManager& s) { s.AcceptTerms(); }));
  close->AddListener([popupHandle] {
    if (eng::GameObject* p = popupHandle.get()) p->SetActive(false);
  });
  if (refs.settingsButton) {
    refs.settingsButton->AddListener([popupHandle, sm] {
      if (eng::GameObject* p = popupHandle.get()) p->SetActive(true);
      // Each opening through this button returns to the first tab, whichever one was showing when
      // the popup was closed.
      if (SettingsManager* s = sm.get()) s->ShowList(0);
    });
  }

  // ---- Which parts show at load ----
  popup->SetActive(false);
  termsPopup->SetActive(false);  // the manager's start shows it while the terms are not accepted
  // The terms list alone stays active, matching the ShowList(0) that runs on opening.
  privacyList->gameObject()->SetActive(false);
  aboutList->gameObject()->SetActive(false);
  accountPage->gameObject()->SetActive(false);
  accessPage->gameObject()->SetActive(false);
}

}  // namespace game
