/*
 * Tests the cloud save transport on a world without the game scene, against fake services whose
 * answers each test sets. A save opens the saved game and commits, a load opens it and reads, and
 * both finish over later frames, so a test starts the work, steps some frames and then looks at
 * the result. The fixture's callback records what a load hands over, while the log and the
 * recorded analytics show how failures are reported. The text conversion and the shared instance
 * are tested at the end without the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/Engine.h"
#include "engine/services/Analytics.h"
#include "engine/services/KeyValueStore.h"
#include "game/run/GameManager.h"
#include "game/services/ACVManager.h"
#include "game/services/MixpanelManager.h"
#include "game/services/PlayCloudDataManager.h"
#include "tests/support/FakeGameServices.h"
#include "tests/support/Steps.h"

namespace {

// The analytics events sent, by name.
struct RecordedAnalytics : eng::Analytics {
  std::vector<std::string> events;
  void Track(const std::string& e, const nlohmann::ordered_json&) override { events.push_back(e); }
  size_t sentCount() const override { return events.size(); }
  // Nothing is held back here: each Track call counts as sent at once.
  size_t queuedCount() const override { return 0; }
  bool Sent(const std::string& e) const { return std::count(events.begin(), events.end(), e) > 0; }
};

using Status = eng::SavedGameRequestStatus;
using game::PlayCloudDataManager;

// One cloud transport on a bare world, with services the test controls.
class CloudSaveTest : public ::testing::Test {
 protected:
  // The order follows the dependencies: the engine is built on the store, the services on the
  // engine's world, and both services are registered before the components are made. The frame at
  // the end runs the new components once before a test uses them.
  void SetUp() override {
    prefs = eng::MakeMemoryStore();
    engine = std::make_unique<eng::Engine>(1, prefs.get());
    services = std::make_unique<FakeGameServices>(engine->world());
    services->signedIn = true;
    engine->world().SetService<eng::GameServices>(services.get());
    engine->world().SetService<eng::Analytics>(&analytics);
    engine->world().CreateObject("MixpanelManager")->AddComponent<game::MixpanelManager>();
    cloud = engine->world().CreateObject("PlayGameCloudData")->AddComponent<PlayCloudDataManager>();
    engine->world()
        .CreateObject("MixpanelManager")
        ->AddComponent<game::MixpanelManager>();  // failed restores
    Frames(1);
  }
  // Members are destroyed in reverse order, so the analytics and the services go before the
  // engine. Clearing the world first removes the components while what they use still exists.
  void TearDown() override { engine->world().Clear(); }
  void Frames(int n) { StepFrames(*engine, n); }
  eng::Log& log() { return engine->world().log; }
  // Starts a load that records what it is handed.
  void Load() {
    cloud->LoadFromCloud([this](const std::optional<std::string>& text) {
      ++calls;
      handed = text;
    });
  }

  std::unique_ptr<eng::KeyValueStore> prefs;
  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<FakeGameServices> services;
  RecordedAnalytics analytics;
  PlayCloudDataManager* cloud = nullptr;
  int calls = 0;
  // Three outcomes have to be told apart: a load that never answered leaves calls unchanged, a
  // failed one may hand no text, and a saved game that was never written hands an empty text.
  std::optional<std::string> handed;
};

TEST_F(CloudSaveTest, SaveCommitsTheTextToItems2ReadingTheNetworkAndKeepingTheNewest) {
  cloud->SaveToCloud(R"({"items":"01","metric":12.5,"gems":3})");
  EXPECT_TRUE(cloud->isProcessing());
  Frames(3);
  EXPECT_FALSE(cloud->isProcessing());
  EXPECT_EQ(services->payload, R"({"items":"01","metric":12.5,"gems":3})");
  EXPECT_EQ(services->lastSource, eng::DataSource::ReadNetworkOnly);
  EXPECT_EQ(services->lastStrategy, eng::ConflictResolutionStrategy::UseMostRecentlySaved);
  // A committed text becomes the last known one, which a later failed load falls back on.
  EXPECT_EQ(cloud->loadedData(), R"({"items":"01","metric":12.5,"gems":3})");
}

TEST_F(CloudSaveTest, LoadHandsTheStoredTextOnceAndAnEmptySavedGameAsEmptyText) {
  services->payload = "abc:1";
  Load();
  EXPECT_TRUE(cloud->isProcessing());
  Frames(4);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(handed, "abc:1");
  EXPECT_TRUE(log().Contains("Loading game progress from the cloud."));

  services->payload.reset();  // never written: an empty payload, not a failure
  Load();
  Frames(4);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(handed, "");
  EXPECT_FALSE(analytics.Sent("Fail Restore Android"));
}

// Every failure status of open, read and commit: logged with its name, the busy flag cleared.
class CloudFailureTest : public CloudSaveTest, public ::testing::WithParamInterface<Status> {};

// The failed open ends the save before its second step, hence no commit, and the busy flag must
// still be cleared or later loads would be dropped.
TEST_P(CloudFailureTest, OpenFailureOfASaveIsLoggedAndWritesNothing) {
  services->openStatus = GetParam();
  cloud->SaveToCloud("text");
  Frames(3);
  EXPECT_FALSE(cloud->isProcessing());
  EXPECT_EQ(services->commits, 0);
  EXPECT_TRUE(log().Contains(std::string("Error opening Saved Game ") + eng::ToString(GetParam())));
}

TEST_P(CloudFailureTest, CommitFailureIsLogged) {
  services->commitStatus = GetParam();
  cloud->SaveToCloud("text");
  Frames(3);
  EXPECT_FALSE(cloud->isProcessing());
  EXPECT_FALSE(services->payload);
  EXPECT_TRUE(log().Contains(std::string("Error Saving ") + eng::ToString(GetParam())));
}

TEST_P(CloudFailureTest, FailedLoadHandsTheLastKnownTextOrNoneAndReportsAFailedRestore) {
  services->openStatus = GetParam();
  Load();
  Frames(4);
  EXPECT_EQ(calls, 1);
  // Nothing was saved or loaded before in this run, so there is no text to fall back on. The
  // callback still runs once, so the caller is not left waiting.
  EXPECT_FALSE(handed);
  EXPECT_TRUE(log().Contains(std::string("Error opening Saved Game ") + eng::ToString(GetParam())));
  EXPECT_TRUE(analytics.Sent("Fail Restore Android"));
  // Both records are emptied so that the second half cannot pass or fail on what the first half
  // left.
  log().Drain();
  analytics.events.clear();

  // A read failure after an earlier save of this run hands that save's text.
  services->openStatus = Status::Success;
  cloud->SaveToCloud("earlier");
  Frames(3);
  services->readStatus = GetParam();
  Load();
  Frames(4);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(handed, "earlier");
  EXPECT_TRUE(log().Contains(eng::ToString(GetParam())));
  // With an earlier text to hand over, the failed read is logged but not reported as a failed
  // restore.
  EXPECT_FALSE(analytics.Sent("Fail Restore Android"));
}

// Four statuses through three tests give twelve tests, each named after its status.
INSTANTIATE_TEST_SUITE_P(Statuses, CloudFailureTest,
                         ::testing::Values(Status::TimeoutError, Status::InternalError,
                                           Status::AuthenticationError, Status::BadInputError),
                         [](const auto& info) { return std::string(eng::ToString(info.param)); });

TEST_F(CloudSaveTest, ReadWithNoBytesAtAllIsLoggedAndHandsNothing) {
  // Differs from the saved game that was never written: that one hands an empty text, while a read
  // without any bytes hands none and is reported as a failed restore.
  services->readNoBytes = true;
  Load();
  Frames(4);
  EXPECT_TRUE(log().Contains("No Data saved to the cloud"));
  EXPECT_TRUE(analytics.Sent("Fail Restore Android"));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(handed);
}

TEST_F(CloudSaveTest, SignedOutSaveAndLoadOnlySignInAndDropTheirWork) {
  services->signedIn = false;
  services->signInAnswer = FakeGameServices::SignInAnswer::Fail;
  cloud->SaveToCloud("dropped");
  Load();
  Frames(5);
  // One sign-in for the save and one for the load. Neither is kept for later: nothing is opened,
  // the callback never runs and the text is not remembered as the last known one.
  EXPECT_EQ(services->signIns, 2);
  EXPECT_EQ(services->opens, 0);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(cloud->loadedData());
  EXPECT_TRUE(log().Contains("Fail Login"));
}

TEST_F(CloudSaveTest, BusyFlagDropsALoadButNotASave) {
  cloud->SaveToCloud("first");
  Load();  // while the save is in flight: a sign-in only, never a callback
  // The user is already signed in, so this one sign-in comes from the load that found the
  // transport busy.
  EXPECT_EQ(services->signIns, 1);
  Frames(5);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(services->payload, "first");

  // A save during a load replaces the text and its answer ends the load's wait with it.
  services->payload = "cloud";
  Load();
  cloud->SaveToCloud("local");
  Frames(6);
  // The dropped load left calls at 0, so this single call belongs to the second load.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(services->payload, "local");
}

TEST_F(CloudSaveTest, GameCenterHasNoSavedGames) {
  game::ACVManager::shared(engine->world()).onIPhone = true;
  cloud->SaveToCloud("text");
  Load();
  Frames(5);
  // Neither count can be negative, so a sum of 0 means no open and no sign-in.
  EXPECT_EQ(services->opens + services->signIns, 0);
  EXPECT_EQ(calls, 0);
  game::ACVManager::shared(engine->world()).onIPhone = false;
}

TEST(CloudText, Utf8RoundTripsAndBadBytesReadAsReplacement) {
  const std::string text = R"({"items":"ăîșțâ","name":"Norrik 🏃 ß"})";
  EXPECT_EQ(PlayCloudDataManager::BytesToString(PlayCloudDataManager::StringToBytes(text)), text);
  EXPECT_EQ(PlayCloudDataManager::StringToBytes("é").size(), 2u);  // no byte-order mark, no prefix
  // 0xC3 starts a two-byte character but 'b' cannot continue it, so 0xC3 alone is replaced and 'b'
  // is kept. 0xFF is never valid in UTF-8, and 0xE2 0x82 is a three-byte character cut short,
  // replaced byte by byte. That makes one replacement before 'b' and three after it.
  const std::vector<uint8_t> bad = {'a', 0xC3, 'b', 0xFF, 0xE2, 0x82};
  // EF BF BD is the replacement character U+FFFD in UTF-8. The literal is split before 'b' because
  // b is a hex digit and would otherwise be read as part of the escape.
  EXPECT_EQ(PlayCloudDataManager::BytesToString(bad),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(CloudInstance, FindsOrMakesTheOneTransport) {
  auto prefs = eng::MakeMemoryStore();
  eng::Engine engine(1, prefs.get());
  PlayCloudDataManager* made = PlayCloudDataManager::Instance(engine.world());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->gameObject()->name, "PlayGameCloudData");
  EXPECT_EQ(PlayCloudDataManager::Instance(engine.world()), made);
  // The remembered pointer has to be empty after this, or a later Instance call could return a
  // destroyed component.
  engine.world().Clear();
  EXPECT_FALSE(engine.world().Owned<PlayCloudDataManager::Shared>().instance);
}

}  // namespace
