/*
 * Plays the settings screen of the booted game scene by taps, slider writes and queued wheel
 * input, and checks that stored preferences, widgets and source volumes agree after each change.
 * The stored preferences outlive a boot, so a test can change a switch, boot again and see what
 * the scene reads back. Scene objects are looked up by name through the small finders of the
 * fixture, which must be called again after a boot.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTree.h"
#include "game/runner/Norrik.h"
#include "game/ui/AudioManager.h"
#include "game/ui/SettingsManager.h"
#include "game/ui/SettingsSnapshot.h"
#include "tests/support/GameFixture.h"

namespace {

using game::SettingsManager;

// The settings screen and the sound effects on the real game scene.
class SettingsTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    Frames(2);
  }
  // Looked up anew at each call, so that the tests can go on using these finders after Reboot
  // without holding a pointer from before it.
  SettingsManager* Settings() { return Find<SettingsManager>("SettingsManager"); }
  eng::AudioSource* Music() { return Find<eng::AudioSource>(game::kBackgroundMusic); }
  eng::AudioSource* Effects() { return Find<eng::AudioSource>("AudioManager"); }
  eng::Slider* Switch(const std::string& name) { return Find<eng::Slider>(name); }
  // The preferences are not reset here: what a test stored before is what the scene starts from.
  void Reboot() { Boot(1), Frames(2); }
};

TEST_F(SettingsTest, FirstLaunchPlaysMusicAtHalfVolumeEffectsFullTermsUpInEnglish) {
  SettingsManager* s = Settings();
  ASSERT_NE(s, nullptr);
  // The default of -1 tells a missing key from a stored 0, so this also shows that the first
  // launch writes the setting.
  EXPECT_EQ(prefs->GetInt("music", -1), 1);
  EXPECT_EQ(prefs->GetInt("sfx", -1), 1);
  ASSERT_NE(Music(), nullptr);
  EXPECT_TRUE(Music()->isPlaying());
  EXPECT_FLOAT_EQ(Music()->volume, 0.5f);
  ASSERT_FALSE(s->src.empty());
  for (const auto& src : s->src) {
    // Slots of the list may be empty; the loop skips them.
    if (src) {
      EXPECT_FLOAT_EQ(src->volume, 1.0f) << src->name();
    }
  }
  EXPECT_TRUE(s->TermsShown());
  // Index 1 is "EN" and index 0 is "RO", for the display and for the text arrays alike.
  EXPECT_EQ(s->languageIndex, 1);
  ASSERT_FALSE(s->terms.empty());
  // A search backwards from position 0 can match at 0 alone, so this asks whether the text starts
  // with the words.
  EXPECT_EQ(s->terms[0]->text.rfind("Terms of service", 0), 0u) << s->terms[0]->text;
  EXPECT_EQ(s->currentLanguageDisplay[0]->text, "EN");
  const auto snap = game::SettingsSnapshot(world());
  EXPECT_EQ(snap["language"], "EN");
  EXPECT_EQ(snap["termsPopup"], true);
  EXPECT_EQ(snap["open"], false);
}

TEST_F(SettingsTest, MusicOffKeepsTheTrackRunningSilentAndOnAgainNeedsNoRestart) {
  // The serial goes up by one with each start of a sound. If it is the same after off and on, the
  // music was muted through its volume and not stopped.
  const uint64_t serial = Music()->playSerial();
  Tap("SettingsButton");
  EXPECT_EQ(game::SettingsSnapshot(world())["open"], true);
  Tap("MusicToggle");
  EXPECT_EQ(prefs->GetInt("music", -1), 0);
  EXPECT_FLOAT_EQ(Switch("MusicToggle")->value, 0.0f);
  EXPECT_TRUE(Music()->isPlaying());
  EXPECT_FLOAT_EQ(Music()->volume, 0.0f);
  Tap("MusicToggle");
  EXPECT_FLOAT_EQ(Music()->volume, 0.5f);
  EXPECT_EQ(Music()->playSerial(), serial) << "the music was restarted";

  Tap("SfxToggle");
  EXPECT_EQ(prefs->GetInt("sfx", -1), 0);
  for (const auto& src : Settings()->src) {
    if (src) {
      EXPECT_FLOAT_EQ(src->volume, 0.0f) << src->name();
    }
  }
  Tap("SettingsCloseButton");
  EXPECT_EQ(game::SettingsSnapshot(world())["open"], false);

  // Read back at the next start of the scene.
  Reboot();
  // The music was switched off and on again, the effects were left off: 0.5 and 0 are the two
  // stored choices coming back.
  EXPECT_FLOAT_EQ(Music()->volume, 0.5f);
  EXPECT_FLOAT_EQ(Effects()->volume, 0.0f);
  EXPECT_FLOAT_EQ(Settings()->sliderSFX->value, 0.0f);
}

// The switch is a slider that takes in-between values while dragged. At 0.6 it must store 1, jump
// to 1 and give the music 0.5; at exactly 0.5 it must store 0, jump to 0 and mute it.
TEST_F(SettingsTest, DraggedSwitchSnapsAboveHalfToOnAndAtHalfToOff) {
  struct Case {
    float dragged;
    int stored;
  } cases[] = {{0.6f, 1}, {0.5f, 0}, {0.51f, 1}, {0.1f, 0}, {1.0f, 1}};
  Tap("SettingsButton");
  for (const Case& c : cases) {
    eng::Slider* music = Switch("MusicToggle");
    // The drag to 1.0 starts from 0 and the others start from 1.
    music->value = c.dragged == 1.0f ? 0.0f : 1.0f;  // so that the drag is a change
    music->SetValue(c.dragged);
    EXPECT_EQ(prefs->GetInt("music", -1), c.stored) << c.dragged;
    EXPECT_FLOAT_EQ(music->value, float(c.stored)) << c.dragged;
    EXPECT_FLOAT_EQ(Music()->volume, 0.5f * float(c.stored)) << c.dragged;
  }
}

TEST_F(SettingsTest, TermsStayUntilAcceptedThenNeverShowAgain) {
  // Nothing was accepted before this boot, so the popup must come back.
  Reboot();
  EXPECT_TRUE(Settings()->TermsShown()) << "not accepted yet: shown at every start";
  Tap("AcceptTermsButton");
  EXPECT_EQ(prefs->GetInt("acceptTerms", 0), 1);
  EXPECT_FALSE(Settings()->TermsShown());
  Reboot();
  EXPECT_FALSE(Settings()->TermsShown());
}

TEST_F(SettingsTest, LanguageTogglesTextsAndListsShowOneAtATime) {
  SettingsManager* s = Settings();
  Tap("SettingsButton");
  Tap("LanguageButton");
  EXPECT_EQ(s->languageIndex, 0);
  EXPECT_EQ(s->currentLanguageDisplay[0]->text, "RO");
  EXPECT_EQ(s->terms[0]->text, s->temrsOfServiceText[0]);
  EXPECT_EQ(s->contact->text, s->contactText[0]);
  // Without this and the next check, the comparisons above would also hold for two equal or two
  // empty texts.
  EXPECT_NE(s->temrsOfServiceText[0], s->temrsOfServiceText[1]);
  EXPECT_FALSE(s->temrsOfServiceText[0].empty());
  Tap("LanguageButton");
  EXPECT_EQ(s->currentLanguageDisplay[0]->text, "EN");

  // Reads the state of all the lists at once, so one comparison shows both that the right list is
  // open and that the others are closed.
  auto shown = [&] {
    std::vector<bool> v;
    for (const auto& l : s->lists) v.push_back(l->gameObject()->activeSelf());
    return v;
  };
  ASSERT_EQ(s->lists.size(), 5u);  // terms, privacy, about, the account page and the access page
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, false, false}));
  Tap("AboutTab");
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, true, false, false}));
  Tap("AccountTab");
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, true, false}));
  Tap("AccessTab");
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, false, true}));
  // The valid indices are 0 to 4. Here 5 must close the access page that is open and open nothing
  // in its place.
  s->ShowList(5);
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, false, false}))
      << "an index past the lists only hides";
  s->ShowList(-1);
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, false, false}));
}

// The shown list's tab is marked; a new language starts every list at its top; the wheel scrolls the text
// (through the engine's input, as a window or the page delivers it) and stops at its ends.
TEST_F(SettingsTest, TheShownTabIsMarkedTheWheelScrollsAndANewLanguageStartsAtTheTop) {
  SettingsManager* s = Settings();
  Tap("AcceptTermsButton");  // the terms popup would lie over everything
  Tap("SettingsButton");
  Frames(1);
  auto marked = [&] {
    std::vector<bool> v;
    for (const auto& t : s->tabs) v.push_back(t->color == s->activeTabColor);
    return v;
  };
  ASSERT_EQ(s->tabs.size(), 5u);
  // If the two colours were equal, marked() could not tell the open tab from the rest.
  EXPECT_NE(s->tabColor, s->activeTabColor);
  EXPECT_EQ(marked(), (std::vector<bool>{true, false, false, false, false}));
  EXPECT_EQ(game::SettingsSnapshot(world())["tab"], 0);
  Tap("PrivacyTab");
  EXPECT_EQ(marked(), (std::vector<bool>{false, true, false, false, false}));
  EXPECT_EQ(game::SettingsSnapshot(world())["tab"], 1);

  eng::ScrollRect* list = s->lists[1].get();
  eng::GameObject* content = list->content.get();
  const float top = content->transform.localPosition.y;
  auto* events = world().GetService<eng::EventSystem>();
  eng::Rect view;
  ASSERT_TRUE(eng::ResolveRect(list->gameObject(), events->screenSize(), view));
  // Sends one wheel event at the centre of the list's view, turned from canvas units to screen
  // pixels so that it lands on the list, and runs the frame that handles it.
  auto wheel = [&](float notches) {
    eng::InputEvent e;
    e.kind = eng::InputEvent::Kind::Wheel;
    const glm::vec2 at = events->ToScreen(view.center());
    e.x = at.x, e.y = at.y, e.wheel = notches;
    engine->QueueInput(e);
    Frames(1);
  };
  wheel(2.0f);
  EXPECT_FLOAT_EQ(content->transform.localPosition.y, top + 2.0f * eng::EventSystem::kWheelStep);
  // From two steps down, five steps back would end three steps above the start; the list must stop
  // at its top instead.
  wheel(-5.0f);
  const float held = content->transform.localPosition.y;  // the text's top at the view's
  EXPECT_GE(held, top);
  EXPECT_LE(held, top + 20.0f) << "held at the top";
  wheel(100.0f);
  const float bottom = content->transform.localPosition.y;
  const float height = content->GetComponent<eng::RectTransform>()->size.y;
  // The whole way from top to bottom is the text's height less the view's height, with one unit of
  // tolerance.
  EXPECT_NEAR(bottom - held, height - view.h, 1.0f) << "held where the text's end meets the view's";
  wheel(3.0f);
  EXPECT_FLOAT_EQ(content->transform.localPosition.y, bottom);

  Tap("LanguageButton");
  // Back to the height it had before any scrolling, although it was at its bottom end.
  EXPECT_FLOAT_EQ(content->transform.localPosition.y, top);
  EXPECT_EQ(marked(), (std::vector<bool>{false, true, false, false, false})) << "the tab stays";
}

TEST_F(SettingsTest, JumpsPlayThroughTheOneEffectsSourceAndCutEachOtherOff) {
  game::Norrik* n = Find<game::Norrik>("Norrik");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->GetComponent<eng::AudioSource>(), nullptr) << "the runner has no jump source of its own";
  Tap("PlayButton");
  Seconds(1.5f);
  eng::AudioSource* fx = Effects();
  ASSERT_NE(fx, nullptr);
  const uint64_t before = fx->playSerial();
  n->Jump(false);
  EXPECT_EQ(fx->playSerial(), before + 1);
  EXPECT_EQ(fx->clip()->name, "jump");
  Frames(2);
  // Called on the manager directly, so the runner's own state has no part in whether the sound
  // plays.
  Find<game::AudioManager>("AudioManager")->PlayJump();  // a second jump right after the first
  EXPECT_EQ(fx->playSerial(), before + 2) << "the second jump restarts the one source";
}

// Every sound of the game scene but the music is an effect: the switch silences each of them (the shop's
// "denied" among them), stored or switched.
TEST_F(SettingsTest, EffectsOffSilencesEverySoundButTheMusic) {
  // Collected anew at each call, because the loop after Reboot must check the sources of the new
  // boot.
  auto effects = [&] {
    std::vector<eng::AudioSource*> out;
    for (eng::AudioSource* a : world().FindObjectsOfType<eng::AudioSource>(true))
      if (a != Music()) out.push_back(a);
    return out;
  };
  // Guards the loops below, which would pass on an empty list.
  ASSERT_GT(effects().size(), 5u);
  Tap("SettingsButton");
  Tap("SfxToggle");
  for (eng::AudioSource* a : effects()) EXPECT_EQ(a->volume, 0.0f) << a->gameObject()->name;
  Reboot();
  for (eng::AudioSource* a : effects()) EXPECT_EQ(a->volume, 0.0f) << a->gameObject()->name;
  EXPECT_FLOAT_EQ(Music()->volume, 0.5f);
}

// The music starts in the loading scene, before the settings exist: a stored "off" holds from its first
// sample, as on and off both hold after the game scene comes.
TEST_F(SettingsTest, StoredMusicChoiceHoldsFromTheFirstFrameOfALaunch) {
  for (int music : {0, 1}) {
    SCOPED_TRACE(music);
    // Stored before the boot, since the loading scene must find the choice when its music starts.
    prefs->SetInt("music", music);
    Boot(1, "LoadingScene");
    ASSERT_NE(Music(), nullptr);
    EXPECT_TRUE(Music()->isPlaying());
    // Off gives 0.5 * 0 = 0 and on gives 0.5. Even when off the track is playing, silently.
    EXPECT_FLOAT_EQ(Music()->volume, 0.5f * float(music));
    world().scenes.LoadScene("Game");
    Frames(2);
    EXPECT_FLOAT_EQ(Music()->volume, 0.5f * float(music));
  }
}

}  // namespace
