#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/io/Assets.h"
#include "engine/services/KeyValueStore.h"
#include "game/run/CoinReferences.h"
#include "game/run/GameManager.h"
#include "game/run/PoolingManager.h"
#include "game/scenes/SceneSound.h"
#include "game/scenes/Scenes.h"
#include "game/services/MixpanelManager.h"
#include "game/ui/AudioManager.h"
#include "game/ui/LoadingManager.h"
#include "tests/support/FakeGameServices.h"
#include "tests/support/Steps.h"

namespace {

using game::LoadingManager;

// Services whose sign-in answers when the test says so.
struct HeldSignIn : FakeGameServices {
  using FakeGameServices::FakeGameServices;
  std::function<void(bool)> held;
  void Authenticate(std::function<void(bool)> answer) override {
    ++signIns;
    held = std::move(answer);
  }
};

// A launch: the loading scene first, as the application starts.
class LoadingSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefs = eng::MakeMemoryStore();
    engine = std::make_unique<eng::Engine>(1, prefs.get());
    services = std::make_unique<HeldSignIn>(engine->world());
    engine->world().SetService<eng::GameServices>(services.get());
    game::RegisterScenes(engine->world());
    game::GameManager::OnBeforeSceneLoadRuntimeMethod(*prefs);
  }
  void TearDown() override { engine->world().Clear(); }
  void Launch() {
    world().scenes.LoadScene("LoadingScene");
    engine->Step(0.0f);
  }
  eng::World& world() { return engine->world(); }
  LoadingManager* Loading() {
    eng::GameObject* o = world().Find("LoadingManager");
    return o ? o->GetComponent<LoadingManager>() : nullptr;
  }
  // Game seconds until "Game" is active, the sign-in answered at `answerAt` (negative: never); -1 past 15 s.
  float SecondsUntilGame(float answerAt, bool success) {
    for (int i = 1; i <= 15 * 60; ++i) {
      engine->Step(1.0f / 60.0f);
      if (world().scenes.activeSceneName() == "Game") return float(i) / 60.0f;
      if (answerAt >= 0.0f && float(i) / 60.0f >= answerAt && services->held)
        std::exchange(services->held, {})(success);
    }
    return -1.0f;
  }

  std::unique_ptr<eng::KeyValueStore> prefs;
  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<HeldSignIn> services;
};

TEST_F(LoadingSceneTest, GameComesInOnceTheFirstSignInAnswersOrAfterTenSeconds) {
  struct Case {
    const char* name;
    bool alreadySignedIn;
    float answerAt;  // negative: never
    bool success;
    float earliest, latest;  // seconds of game time
    int signIns;
  } cases[] = {
      {"answers after 2 s", false, 2.0f, true, 2.0f, 2.1f, 1},
      {"fails after 2 s", false, 2.0f, false, 2.0f, 2.1f, 1},
      {"answers after 0.2 s, before the load starts", false, 0.2f, true, 0.5f, 0.6f, 1},
      {"never answers", false, -1.0f, true, 10.0f, 10.1f, 1},
      {"already signed in: no request", true, -1.0f, true, 10.0f, 10.1f, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    services->signedIn = c.alreadySignedIn;
    Launch();
    EXPECT_EQ(world().scenes.activeSceneName(), "LoadingScene") << c.name;
    const float t = SecondsUntilGame(c.answerAt, c.success);
    EXPECT_GE(t, c.earliest) << c.name;
    EXPECT_LE(t, c.latest) << c.name;
    EXPECT_EQ(services->signIns, c.signIns) << c.name;
    TearDown();
  }
}

TEST_F(LoadingSceneTest, BarTravelsFrom523To2100InTheApproximateLoadTime) {
  Launch();
  LoadingManager* m = Loading();
  ASSERT_NE(m, nullptr);
  ASSERT_FLOAT_EQ(m->aproximateLoadTime, 4.0f);
  eng::GameObject* bar = m->bar.get();
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->transform.localPosition.x, 523.0f);
  StepFrames(*engine, 120);
  EXPECT_NEAR(bar->transform.localPosition.x, (523.0f + 2100.0f) * 0.5f, 2.0f);
  StepFrames(*engine, 120);
  EXPECT_NEAR(bar->transform.localPosition.x, 2100.0f, 0.5f);
  StepFrames(*engine, 120);
  EXPECT_FLOAT_EQ(bar->transform.localPosition.x, 2100.0f);
}

// Where the bar is drawn each frame: read after every update, before the frame is drawn.
struct BarWatcher : eng::Component {
  eng::Handle<eng::GameObject> bar;
  std::vector<float>* xs = nullptr;
  void LateUpdate() override {
    if (eng::GameObject* b = bar.get()) xs->push_back(b->transform.localPosition.x);
  }
};

// The bar runs ahead of its timed travel to what is done, never goes back, and is drawn full in the last
// frame before the game scene comes in, which is no later for it; a held sign-in keeps it where the timed
// travel puts it.
TEST_F(LoadingSceneTest, TheBarShowsRealProgressAndIsDrawnFullBeforeTheGame) {
  const struct {
    float answerAt, gameBy;
    bool ahead;  // the frame before, the bar stood ahead of its timed travel (later, the time is ahead)
  } cases[] = {{0.2f, 0.55f, true}, {1.0f, 1.05f, true}, {3.0f, 3.05f, false}};
  for (const auto& c : cases) {
    SetUp();
    Launch();
    std::vector<float> xs;
    auto* watcher = world().CreateObject("BarWatcher")->AddComponent<BarWatcher>();
    watcher->bar = Loading()->bar.get();
    watcher->xs = &xs;
    const float t = SecondsUntilGame(c.answerAt, true);
    EXPECT_GT(t, 0.0f) << c.answerAt;
    EXPECT_LE(t, c.gameBy) << c.answerAt;
    ASSERT_GE(xs.size(), 3u);
    EXPECT_FLOAT_EQ(xs.back(), 2100.0f) << c.answerAt << ": the last frame drawn";
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end())) << c.answerAt;
    const float timed = 523.0f + (2100.0f - 523.0f) * t / 4.0f;
    EXPECT_LT(timed, 2100.0f) << c.answerAt << ": full before the timed travel ends";
    const float timedBefore = 523.0f + (2100.0f - 523.0f) * (t - 1.0f / 60.0f) / 4.0f;
    EXPECT_EQ(xs[xs.size() - 2] > timedBefore + 1.0f, c.ahead) << c.answerAt;
    TearDown();
  }
  // Held: at 2 s the bar stands where the timed travel puts it, short of full.
  SetUp();
  Launch();
  for (int i = 0; i < 120; ++i) engine->Step(1.0f / 60.0f);
  EXPECT_LT(Loading()->Progress(), 0.5f);
  EXPECT_NEAR(Loading()->BarFraction(), 0.5f, 0.01f);
}

// The page downloads the music after the menu's first frame: the music object made without it takes it then
// and plays; one that has its music keeps it playing undisturbed.
TEST_F(LoadingSceneTest, MusicArrivingLaterIsTakenAndPlays) {
  Launch();
  auto* music = world().Find(game::kBackgroundMusic)->GetComponent<eng::AudioSource>();
  ASSERT_TRUE(music->clip());
  const eng::AudioClipPtr clip = music->clip();
  game::TakeLateMusic(world());
  EXPECT_EQ(music->clip(), clip);
  music->Stop();
  music->SetClip(nullptr);  // as when the file was not there yet
  game::TakeLateMusic(world());
  EXPECT_EQ(music->clip(), clip);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_TRUE(music->loop);
}

// The page downloads the run's sounds after the menu's first frame too: the audio manager's effects are
// filled in where they stand (the manager draws among them with the game's random numbers, so their count
// must not change), and a source whose file is still not there stays silent, as does one destroyed meanwhile.
TEST_F(LoadingSceneTest, SoundsArrivingLaterAreTakenWhereTheyStand) {
  Launch();
  auto* audio = world().CreateObject("AudioManager")->AddComponent<game::AudioManager>();
  game::LoadEffects(*audio);
  ASSERT_EQ(audio->jump.size(), 1u);
  ASSERT_EQ(audio->defaultDeath.size(), 1u);
  ASSERT_TRUE(audio->jump[0] && audio->defaultDeath[0] && audio->collect);
  const eng::AudioClipPtr jump = audio->jump[0];
  audio->jump[0] = nullptr;  // as when the files were not there yet
  audio->collect = nullptr;
  eng::GameObject* gone = world().CreateObject("Gone");
  eng::AudioSource* never = game::AddSound(world().CreateObject("Never"), "no-such-sound.ogg", false, 1.0f);
  game::AddSound(gone, "no-such-sound.ogg", false, 1.0f);
  world().Destroy(gone);
  engine->Step(0.0f);
  game::TakeLateSounds(world());
  EXPECT_EQ(audio->jump.size(), 1u);
  EXPECT_EQ(audio->jump[0], jump);
  EXPECT_TRUE(audio->collect);
  EXPECT_EQ(audio->defaultDeath.size(), 1u);
  EXPECT_FALSE(never->clip());
  game::TakeLateSounds(world());  // still not there: asked again, no harm
  EXPECT_FALSE(never->clip());
}

// At the launch the sounds are decoded on a thread of their own: a scene asking for one still being decoded
// waits for that decoding instead of doing it again, and one the thread could not decode is decoded when
// asked, with its error.
TEST(SoundsAheadTest, ASoundStillBeingDecodedIsWaitedForAndAFailedOneDecodedWhenAsked) {
  std::mutex mutex;
  std::condition_variable changed;
  bool release = false;
  int decodes = 0;
  auto made = std::make_shared<eng::AudioClip>();
  {
    game::SoundsAhead ahead({"ahead-held.ogg", "ahead-missing.ogg"}, game::SoundsAhead::Music::Waited,
                            [&](const std::string& file) {
                              std::unique_lock<std::mutex> lock(mutex);
                              changed.wait(lock, [&] { return release; });
                              ++decodes;
                              return file == "ahead-held.ogg" ? eng::AudioClipPtr(made) : nullptr;
                            });
    EXPECT_FALSE(game::SoundReady("ahead-held.ogg"));
    EXPECT_TRUE(game::SoundReady("click.ogg"));  // never asked ahead
    std::thread release_later([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::lock_guard<std::mutex> lock(mutex);
      release = true;
      changed.notify_all();
    });
    EXPECT_EQ(game::LoadSound("ahead-held.ogg"), made);  // waited for the thread's clip
    release_later.join();
    std::string error;
    EXPECT_EQ(game::LoadSound("ahead-missing.ogg", &error), nullptr);
    EXPECT_NE(error.find("ahead-missing.ogg"), std::string::npos) << error;
  }
  EXPECT_EQ(decodes, 2);
  EXPECT_TRUE(game::SoundReady("ahead-held.ogg"));
  EXPECT_EQ(game::LoadSound("ahead-held.ogg"), made);
  // Asked again, a sound decoded already is not decoded again.
  game::SoundsAhead again({"ahead-held.ogg"}, game::SoundsAhead::Music::Waited, [&](const std::string&) {
    ++decodes;
    return eng::AudioClipPtr(made);
  });
  EXPECT_EQ(decodes, 2);

  const std::vector<std::string> files = game::SoundFiles();
  ASSERT_FALSE(files.empty());
  EXPECT_EQ(files.front(), game::kMusic);
  EXPECT_NE(std::find(files.begin(), files.end(), "click.ogg"), files.end());
}

// In the window the music may come after the loading scene is built: its source is made silent, with the
// music setting's volume, and takes the music once it is decoded. Headless, the scene waits for it.
TEST_F(LoadingSceneTest, MusicStillBeingDecodedComesLateInTheWindowAndIsWaitedForHeadless) {
  for (const auto mode : {game::SoundsAhead::Music::Late, game::SoundsAhead::Music::Waited}) {
    const bool late = mode == game::SoundsAhead::Music::Late;
    SCOPED_TRACE(late ? "late" : "waited for");
    std::mutex mutex;
    std::condition_variable changed;
    bool release = !late;  // headless, the scene's wait must be answered by the thread
    game::SoundsAhead ahead({game::kMusic}, mode, [&](const std::string& file) {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] { return release; });
      return eng::LoadAudioClip(eng::AssetPath("Audio/" + file));
    });
    if (late && game::SoundReady(game::kMusic)) GTEST_SKIP() << "the music was decoded by an earlier test";
    Launch();
    auto* music = world().Find(game::kBackgroundMusic)->GetComponent<eng::AudioSource>();
    if (late) {
      EXPECT_FALSE(music->clip());
      EXPECT_TRUE(music->loop);
      EXPECT_GT(music->volume, 0.0f);
      game::TakeLateMusic(world());  // not decoded yet: nothing to take
      EXPECT_FALSE(music->clip());
      {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
      }
      changed.notify_all();
      while (!game::SoundReady(game::kMusic)) std::this_thread::yield();
      game::TakeLateMusic(world());
      EXPECT_TRUE(music->isPlaying());
    }
    ASSERT_TRUE(music->clip());
    EXPECT_GT(music->clip()->Length(), 10.0f);
    TearDown();
    SetUp();
  }
}

TEST_F(LoadingSceneTest, KeptObjectsAndTheLaunchsGemsGoOnIntoTheGame) {
  Launch();
  eng::GameObject* music = world().Find(game::kBackgroundMusic);
  ASSERT_NE(music, nullptr);
  auto* mixpanel = world().FindObjectOfType<game::MixpanelManager>();
  ASSERT_NE(mixpanel, nullptr);
  eng::GameObject* keeperObject = world().FindWithTag("coinReferences");
  ASSERT_NE(keeperObject, nullptr);
  auto* keeper = keeperObject->GetComponent<game::CoinReferences>();
  ASSERT_EQ(keeper->pooledCoins.size(), 30u);
  const eng::Handle<eng::GameObject> musicHandle(music), keeperHandle(keeperObject);
  const eng::Handle<game::MixpanelManager> mixpanelHandle(mixpanel);
  const eng::Handle<game::Coin> firstGem = keeper->pooledCoins[0];

  ASSERT_GT(SecondsUntilGame(1.0f, true), 0.0f);
  EXPECT_EQ(world().Find(game::kBackgroundMusic), musicHandle.get());
  EXPECT_TRUE(music->GetComponent<eng::AudioSource>()->isPlaying());
  EXPECT_EQ(world().FindObjectOfType<game::MixpanelManager>(), mixpanelHandle.get());
  EXPECT_EQ(world().FindWithTag("coinReferences"), keeperHandle.get());
  EXPECT_TRUE(firstGem) << "the gems made in the loading scene live on";
  EXPECT_EQ(world().Find("LoadingManager"), nullptr);
  auto* pool = world().Find("PoolingManager")->GetComponent<game::PoolingManager>();
  EXPECT_EQ(pool->gemStack.size(), 30u);
  EXPECT_EQ(world().FindObjectsOfType<game::CoinReferences>(true).size(), 1u)
      << "the game scene makes no keeper";
}

}  // namespace
