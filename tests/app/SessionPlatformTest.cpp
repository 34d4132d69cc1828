/*
 * Runs a game session on a platform written for the test, which hands out an in-memory store, an
 * offline web client, an event-recording analytics object and no game services. The platform keeps
 * handles to what it gave out, so the tests can compare addresses with what the session and its
 * world expose. One test also follows log lines from the store to the world's log; the other
 * refuses the store and checks that the session makes no analytics and sends nothing.
 */
#include "app/SessionPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/services/Analytics.h"
#include "engine/services/GameServices.h"
#include "engine/services/HttpClient.h"
#include "engine/services/KeyValueStore.h"

namespace {

// A platform of the test's own, as the browser's entry hands the session one: what it makes is what the
// session and the game run on.
struct CountingAnalytics : eng::Analytics {
  std::vector<std::string> events;
  void Track(const std::string& e, const nlohmann::ordered_json&) override { events.push_back(e); }
  size_t sentCount() const override { return events.size(); }
  size_t queuedCount() const override { return 0; }
};

struct NoWeb : eng::HttpClient {
  int sent = 0;
  void Send(eng::HttpRequest, Callback onDone) override {
    ++sent;
    // The answer arrives inside Send, before it returns, so a caller gets the failure at once and
    // no frame has to pass.
    onDone(eng::HttpResponse::NetworkError("offline"));
  }
};

struct TestPlatform : app::SessionPlatform {
  bool inUse = false;
  std::string openedFor;
  // A copy that outlives OpenStore, so a test can log through it after the session is built.
  LogFn storeLog;
  // Not owned: the unique_ptr returned by MakeAnalytics owns the object. It stays null until that
  // call, which is how a test sees that no analytics were made.
  CountingAnalytics* analytics = nullptr;
  std::shared_ptr<NoWeb> web = std::make_shared<NoWeb>();

  std::unique_ptr<eng::KeyValueStore> OpenStore(const app::GameSession::Config& c, LogFn log) override {
    openedFor = c.dataDir;
    storeLog = log;
    // A null store reports the folder as in use. The folder name and the log function are recorded
    // before this return, so they are set in both cases.
    if (inUse) return nullptr;
    auto store = eng::MakeMemoryStore();
    store->SetInt("gem", 42);
    log("Store: opened for the test");  // before the engine exists: the session keeps it for its log
    return store;
  }
  std::shared_ptr<eng::HttpClient> MakeHttp(eng::MainThreadQueue&) override { return web; }
  std::unique_ptr<eng::Analytics> MakeAnalytics(const app::GameSession::Config&, eng::HttpClient*,
                                                LogFn) override {
    auto a = std::make_unique<CountingAnalytics>();
    analytics = a.get();
    return a;
  }
  std::shared_ptr<eng::GameServices> MakeServices(const app::GameSession::Config&, eng::World&) override {
    return nullptr;
  }
};

app::GameSession::Config Config() {
  app::GameSession::Config c;
  c.seed = 4;
  c.echoLog = false;
  c.dataDir = "slot";
  return c;
}

bool Logged(eng::World& world, const std::string& part) {
  // Matches on a part of the line, so text added around the message does not matter.
  const auto& lines = world.log.Pending();
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

TEST(SessionPlatform, TheSessionRunsOnWhatItsPlatformMakes) {
  auto platform = std::make_shared<TestPlatform>();
  app::GameSession session(Config(), platform);
  EXPECT_EQ(platform->openedFor, "slot");
  EXPECT_EQ(session.prefs().GetInt("gem"), 42) << "the platform's store holds the preferences";
  EXPECT_EQ(&session.http(), platform->web.get());
  EXPECT_EQ(session.gameServices(), nullptr);
  EXPECT_TRUE(Logged(session.world(), "Store: opened for the test"))
      << "early store lines reach the game's log";
  platform->storeLog("Store: later line");
  EXPECT_TRUE(Logged(session.world(), "Store: later line")) << "and so do later ones";
  ASSERT_TRUE(session.StepUntilScene("Game", 11.0f)) << "no services: the game still comes in";
  // Asserted first, because the comparison below would also hold if both pointers were null.
  ASSERT_NE(platform->analytics, nullptr);
  EXPECT_EQ(session.world().GetService<eng::Analytics>(), platform->analytics);
}

TEST(SessionPlatform, AStoreInUseStopsTheSessionBeforeAnyScene) {
  auto platform = std::make_shared<TestPlatform>();
  platform->inUse = true;
  app::GameSession session(Config(), platform);
  EXPECT_TRUE(session.dataDirInUse());
  EXPECT_EQ(platform->web->sent, 0);
  EXPECT_EQ(platform->analytics, nullptr) << "nothing else is made";
}

}  // namespace
