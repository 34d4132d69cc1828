/*
 * Checks rewarded advertisements at two levels. The parameterised test drives the simulated
 * network alone, records its events as strings in the order they arrive and compares the whole
 * list with the expected one. The fixture tests put the same network behind the game scene, let
 * the runner die, press buttons by name and then look at the runner's death flag, the continue
 * count, the watch button and the log. At both levels the clock is moved first and the network
 * then waited on until idle, because events may come from a worker thread.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/services/KeyValueStore.h"
#include "game/runner/Norrik.h"
#include "game/services/AdManager.h"
#include "game/ui/AudioManager.h"
#include "platform/shared/SimulatedAdNetwork.h"
#include "tests/support/GameFixture.h"
#include "tests/support/Steps.h"

namespace {

using eng::AdNetwork;
using plat::SimulatedAdNetwork;

// ---- The network on its own: which events, in which order, from its worker thread ----

struct Recorder {
  // Guards events, since the handlers may run on the network's worker thread while the test thread
  // goes on.
  std::mutex m;
  std::vector<std::string> events;
  void Add(std::string e) {
    std::lock_guard<std::mutex> l(m);
    events.push_back(std::move(e));
  }
  // A failed load keeps its message, so the NoFill case can expect "failedToLoad:No fill". A
  // failed show and a reward drop their arguments, and only their place in the order is compared.
  eng::RewardedAd::Handlers Handlers() {
    eng::RewardedAd::Handlers h;
    h.loaded = [this] { Add("loaded"); };
    h.failedToLoad = [this](std::string msg) { Add("failedToLoad:" + msg); };
    h.opening = [this] { Add("opening"); };
    h.failedToShow = [this](std::string) { Add("failedToShow"); };
    h.userEarnedReward = [this](std::string, double) { Add("reward"); };
    h.closed = [this] { Add("closed"); };
    return h;
  }
};

struct OrderCase {
  const char* name;
  SimulatedAdNetwork::Fill fill;
  AdNetwork::Platform order;
  // The test sets a duration of 5 seconds, so 5.0 earns the reward and 4.0 closes too early for
  // it.
  double watchFor;  // seconds on screen before the close
  std::vector<std::string> expected;
};

// GoogleTest finds this overload through the argument's type and prints a failing case by its name
// instead of its raw bytes.
void PrintTo(const OrderCase& c, std::ostream* os) {
  *os << c.name;
}

// Each case with the network's worker thread (desktop) and without one (the browser: Tick raises them).
class AdNetworkOrder : public ::testing::TestWithParam<std::tuple<OrderCase, bool>> {};

TEST_P(AdNetworkOrder, RaisesThePlatformsEvents) {
  const auto& [c, worker] = GetParam();
  SimulatedAdNetwork::Config config;
  config.fill = c.fill;
  config.order = c.order;
  config.duration = 5.0;
  config.worker = worker;
  SimulatedAdNetwork net(config);
  Recorder rec;
  auto ad = net.CreateRewardedAd("unit");
  eng::RewardedAd::Handlers handlers = rec.Handlers();
  if (!worker) {
    // Without a worker every event is raised on the thread that ticks the network.
    const auto caller = std::this_thread::get_id();
    // Replaces the recorder's handler before SetHandlers is called. A load event raised on another
    // thread is recorded as "loaded elsewhere", which makes the list comparison at the end fail.
    handlers.loaded = [&rec, caller] {
      rec.Add(std::this_thread::get_id() == caller ? "loaded" : "loaded elsewhere");
    };
  }
  ad->SetHandlers(handlers);
  double t = 0.0;
  // Tick takes the running total, not the step, so t adds up over the calls. WaitIdle then lets
  // the worker deliver what has become due before the next check reads it.
  auto advance = [&](double s) {
    t += s;
    net.Tick(t);
    net.WaitIdle();
  };
  ad->LoadAd(game::AdManager::BuildAdRequest());
  // Half a second has to stay shorter than config.loadDelay for this check to hold. The next
  // advance brings the clock to 0.5 + loadDelay, which is past the delay whatever its value.
  advance(0.5);
  EXPECT_FALSE(ad->IsLoaded()) << "loads take a moment";
  advance(config.loadDelay);
  // NoFill never gets in here, so its list ends with the failed load. FailToShow does get in: its
  // load succeeds and only Show fails, and the close that follows must add no event.
  if (ad->IsLoaded()) {
    ad->Show();
    // A tick with no time passing gives the network the chance to raise what Show caused before
    // the watching time begins to count.
    advance(0.0);
    advance(c.watchFor);
    net.CloseShowing();
    advance(0.0);
    advance(1.0);  // an iOS reward comes a moment after the close
    EXPECT_FALSE(ad->IsLoaded()) << "a shown advertisement no longer counts as loaded";
  }
  // Comparing whole lists catches a missing, an extra and a swapped event alike.
  EXPECT_EQ(rec.events, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Simulated, AdNetworkOrder,
    ::testing::Combine(::testing::Values(OrderCase{"AndroidWatched",
                                                   SimulatedAdNetwork::Fill::Loaded,
                                                   AdNetwork::Platform::Android,
                                                   5.0,
                                                   {"loaded", "opening", "reward", "closed"}},
                                         OrderCase{"IosWatched",
                                                   SimulatedAdNetwork::Fill::Loaded,
                                                   AdNetwork::Platform::Ios,
                                                   5.0,
                                                   {"loaded", "opening", "closed", "reward"}},
                                         OrderCase{"AndroidSkipped",
                                                   SimulatedAdNetwork::Fill::Loaded,
                                                   AdNetwork::Platform::Android,
                                                   4.0,
                                                   {"loaded", "opening", "closed"}},
                                         OrderCase{"IosSkipped",
                                                   SimulatedAdNetwork::Fill::Loaded,
                                                   AdNetwork::Platform::Ios,
                                                   4.0,
                                                   {"loaded", "opening", "closed"}},
                                         OrderCase{"NoFill",
                                                   SimulatedAdNetwork::Fill::NoFill,
                                                   AdNetwork::Platform::Android,
                                                   5.0,
                                                   {"failedToLoad:No fill"}},
                                         OrderCase{"FailToShow",
                                                   SimulatedAdNetwork::Fill::FailToShow,
                                                   AdNetwork::Platform::Ios,
                                                   5.0,
                                                   {"loaded", "failedToShow"}}),
                       ::testing::Bool()),
    [](const auto& info) {
      // Six cases times two worker modes give twelve tests. GoogleTest needs a unique name for
      // each, so the suffix tells the pair apart, as in IosSkippedWorker and IosSkippedNoWorker.
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Worker" : "NoWorker");
    });

// ---- The manager in the game scene ----

class AdsTest : public GameFixture {
 protected:
  // Every test begins with a default network. A test that needs another order or fill calls Start
  // again, which replaces this one.
  void SetUp() override {
    GameFixture::SetUp();
    Start({});
  }
  // The service is cleared before the assignment destroys the previous network, so the world does
  // not keep a pointer to a dead object. The frames run with the new network in place before the
  // scene's objects are looked up.
  void Start(SimulatedAdNetwork::Config config) {
    world().SetService<eng::AdNetwork>(nullptr);
    net = std::make_unique<SimulatedAdNetwork>(config);
    world().SetService<eng::AdNetwork>(net.get());
    Frames(2);
    norrik = Find<game::Norrik>("Norrik");
    ads = Find<game::AdManager>("AdManager");
    ASSERT_NE(norrik, nullptr);
    ASSERT_NE(ads, nullptr);
  }
  void TearDown() override {
    // The same order as in Start: first the world lets go of the network, then it is destroyed.
    world().SetService<eng::AdNetwork>(nullptr);
    net.reset();
  }
  // Frames as the headless session steps them: the network's due events are out before the next frame.
  void Step(float seconds) {
    StepSeconds(*engine, seconds, {}, [this] { net->WaitIdle(); });
  }
  // Begins with PlayButton, so the tests use it for the first death only. Later deaths call Die
  // directly and step the same 3.5 seconds.
  void RunAndDie() {
    Tap("PlayButton");
    Step(1.0f);
    norrik->Die();
    Step(3.5f);  // the death panel is up, the advertisement has loaded
  }
  bool WatchAdInteractable() { return ads->watchAd->GetComponent<eng::Button>()->interactable; }
  // With the default network 5.5 seconds earn the reward and 2 seconds do not. The last second
  // leaves time for a reward that follows the close and for the manager to act on it.
  void WatchAndClose(float watchFor) {
    Tap("WatchAdButton");
    Step(watchFor);
    Tap("AdCloseButton");
    Step(1.0f);
  }

  std::unique_ptr<SimulatedAdNetwork> net;
  // Plain pointers to components of the loaded scene. After another scene load they have to be
  // found again, as the test that presses PlayAgainButton does.
  game::Norrik* norrik = nullptr;
  game::AdManager* ads = nullptr;
};

TEST_F(AdsTest, WatchedAdvertisementContinuesTheRunAndRestoresTheMusic) {
  EXPECT_FALSE(WatchAdInteractable()) << "nothing loaded before the first death";
  RunAndDie();
  EXPECT_TRUE(world().log.Contains("Calling Invoke"));
  EXPECT_TRUE(world().log.Contains("HandleRewardedAdLoaded event received"));
  ASSERT_TRUE(WatchAdInteractable());
  eng::AudioSource* music = Find<eng::AudioSource>(game::kBackgroundMusic);
  ASSERT_NE(music, nullptr);
  Tap("WatchAdButton");
  // This half second and the five below make 5.5 seconds on screen, enough for the reward. The
  // split allows a look at the overlay and the music while the advertisement is showing.
  Step(0.5f);
  EXPECT_EQ(world().Find("DeathPanel"), nullptr) << "the death panel makes way for the advertisement";
  EXPECT_NE(world().Find("AdOverlay"), nullptr);
  EXPECT_FALSE(music->isPlaying());
  Step(5.0f);
  Tap("AdCloseButton");
  Step(1.0f);
  EXPECT_FALSE(norrik->dead);
  EXPECT_EQ(ads->adContinues, 1);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(world().Find("AdOverlay"), nullptr);
  EXPECT_FALSE(WatchAdInteractable());
}

TEST_F(AdsTest, SkippedAdvertisementBringsTheOfferBackWithoutAContinue) {
  RunAndDie();
  WatchAndClose(2.0f);
  EXPECT_TRUE(norrik->dead);
  EXPECT_EQ(ads->adContinues, 0);
  EXPECT_NE(world().Find("ContinueLayer"), nullptr) << "the player is not left without the death panel";
  EXPECT_FALSE(WatchAdInteractable()) << "the advertisement is spent";
}

TEST_F(AdsTest, AtMostTwoAdvertisementContinuesPerScene) {
  for (int i = 0; i < 2; ++i) {
    if (i == 0)
      RunAndDie();
    else
      norrik->Die(), Step(3.5f);
    ASSERT_TRUE(WatchAdInteractable()) << i;
    WatchAndClose(5.5f);
    ASSERT_EQ(ads->adContinues, i + 1) << ads->state();
  }
  EXPECT_EQ(ads->adContinues, 2);
  // Empties the log, because the first two deaths also wrote the lines checked below.
  world().log.Drain();
  norrik->Die();
  Step(3.5f);
  // The third death still logs the creation and only the loaded event stays away, so the limit
  // does not show as a missing "Creating Ad".
  EXPECT_TRUE(world().log.Contains("Creating Ad"));
  EXPECT_FALSE(world().log.Contains("HandleRewardedAdLoaded event received")) << "nothing is loaded";
  EXPECT_FALSE(WatchAdInteractable());

  // A new scene starts counting again.
  Step(5.5f);  // the offer runs out
  Tap("PlayAgainButton");
  Step(1.0f);
  ads = Find<game::AdManager>("AdManager");
  norrik = Find<game::Norrik>("Norrik");
  EXPECT_EQ(ads->adContinues, 0);
  norrik->Die();
  Step(3.5f);
  EXPECT_TRUE(WatchAdInteractable());
}

TEST_F(AdsTest, AHeartSpentWhileAnAdvertisementWaitsKeepsItForTheNextDeath) {
  prefs->SetInt("heart", 1);
  RunAndDie();
  // Holding a share keeps the first advertisement alive. The comparison below therefore cannot
  // succeed by a new object landing at the same address.
  std::shared_ptr<eng::RewardedAd> loaded = ads->rewardedAd;
  Tap("HeartButton");
  Step(2.0f);
  ASSERT_FALSE(norrik->dead);
  // The first death logged "Creating Ad" too, so the log is emptied before the second one.
  world().log.Drain();
  norrik->Die();
  Step(3.5f);
  EXPECT_FALSE(world().log.Contains("Creating Ad"));
  EXPECT_EQ(ads->rewardedAd, loaded);
  EXPECT_TRUE(WatchAdInteractable());
}

// The close arrives while no reward is known yet, so the run may only be given up once the late
// reward has had its chance. The last second of WatchAndClose covers that wait.
TEST_F(AdsTest, IosRewardAfterTheCloseStillContinues) {
  SimulatedAdNetwork::Config ios;
  ios.order = AdNetwork::Platform::Ios;
  Start(ios);
  RunAndDie();
  WatchAndClose(5.5f);
  EXPECT_FALSE(norrik->dead);
  EXPECT_EQ(ads->adContinues, 1);
}

// The handlers are called directly, because the simulated network raises the Android reward before
// the close. The same late reward does continue the run in the iOS test above, so the outcome
// depends on the platform.
TEST_F(AdsTest, AndroidRewardReportedAfterTheCloseGrantsNothing) {
  RunAndDie();
  ads->HandleRewardedAdOpening();
  ads->HandleRewardedAdClosed();
  ads->HandleUserEarnedReward();
  Step(1.0f);
  EXPECT_TRUE(norrik->dead);
  EXPECT_EQ(ads->adContinues, 0);
}

TEST_F(AdsTest, RewardForARunnerNoLongerDeadDoesNotCount) {
  prefs->SetInt("heart", 1);
  RunAndDie();
  // The reward is reported while the runner is still dead, but the heart revives the runner before
  // the close. The count of 0 shows that neither the reward alone nor the close after it counts as
  // a continue.
  ads->HandleRewardedAdOpening();
  ads->HandleUserEarnedReward();
  Tap("HeartButton");  // continued with a heart meanwhile
  ads->HandleRewardedAdClosed();
  Step(1.0f);
  EXPECT_FALSE(norrik->dead);
  EXPECT_EQ(ads->adContinues, 0);
}

TEST_F(AdsTest, FailedShowBringsTheDeathPanelBack) {
  SimulatedAdNetwork::Config failing;
  failing.fill = SimulatedAdNetwork::Fill::FailToShow;
  Start(failing);
  RunAndDie();
  Tap("WatchAdButton");
  // A short step is enough, since a failed show has no watching time.
  Step(0.2f);
  EXPECT_TRUE(world().log.Contains("HandleRewardedAdFailedToShow event received with message: "));
  EXPECT_NE(world().Find("DeathPanel"), nullptr);
  EXPECT_TRUE(norrik->dead);
}

TEST_F(AdsTest, NoFillLeavesTheButtonOffAndAPressOnlyLogs) {
  SimulatedAdNetwork::Config empty;
  empty.fill = SimulatedAdNetwork::Fill::NoFill;
  Start(empty);
  RunAndDie();
  EXPECT_TRUE(world().log.Contains("HandleRewardedAdFailedToLoad event received with message: No fill"));
  EXPECT_FALSE(WatchAdInteractable());
  // The direct call goes past the disabled button and reaches the manager's own check that an
  // advertisement is ready.
  ads->WatchAd();
  EXPECT_TRUE(world().log.Contains("Rewarded ad is not ready yet"));
  EXPECT_NE(world().Find("DeathPanel"), nullptr);
}

}  // namespace
