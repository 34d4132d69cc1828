/*
 * Runs the server-backed game services over real HTTP against a fake game server on this machine.
 * A Device bundles what one player's device has, and replies reach it through its world's
 * main-thread queue, so a test starts a call and then drains that queue with Until until the
 * result shows. Devices built one after the other on the same stored state act as launches of one
 * device, while separate states make separate devices. Tests also reach into the server's tables,
 * under its mutex, to set up boards, cause conflicts or expire tokens, and they use its failure
 * counters to force retries.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/io/Base64.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/Widgets.h"
#include "game/run/GameManager.h"
#include "platform/desktop/CurlHttpClient.h"
#include "platform/desktop/TimerThread.h"
#include "platform/shared/ServerGameServices.h"
#include "tests/support/FakeGameServer.h"

namespace {

using plat::ServerGameServices;
using Status = eng::SavedGameRequestStatus;

// One device: its own world, web client, timer and stored state, on the server at `url`.
struct Device {
  // Declared before the engine, which is given a pointer to it, so the store is destroyed after
  // the engine.
  std::unique_ptr<eng::KeyValueStore> prefs = eng::MakeMemoryStore();
  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<plat::CurlHttpClient> http;
  std::shared_ptr<plat::TimerThread> timer = std::make_shared<plat::TimerThread>();
  std::unique_ptr<ServerGameServices> services;
  // The shared pointer lets a later Device start from what an earlier one saved. The optional
  // inside is empty until something has been stored.
  std::shared_ptr<std::optional<std::string>> state;
  std::function<std::string(int64_t)> replays;              // the replay file the game keeps for a score
  std::vector<std::pair<std::string, std::string>> ghosts;  // the runs played as ghosts, with the names
  std::vector<double> waits;  // every wait the services asked for, in seconds, in order
  double timeScale = 1.0;     // the timer runs the waits this much shorter or longer

  explicit Device(const std::string& url, std::shared_ptr<std::optional<std::string>> stored = nullptr,
                  double maxRetrySeconds = 0.2)
      : state(stored ? stored : std::make_shared<std::optional<std::string>>()) {
    // Built in order of need: the web client takes the engine's main-thread queue, and the
    // services take both the world and the client.
    engine = std::make_unique<eng::Engine>(1, prefs.get());
    http = std::make_unique<plat::CurlHttpClient>(engine->world().mainThread);
    ServerGameServices::Config c;
    c.url = url;
    c.leaderboardId = "distance";
    // Scores reported or loaded under the alias go to the "distance" board.
    c.leaderboardAliases = {"distance.other"};
    c.milestones = {{"m100", "", "100 followers", 100}, {"m200", "", "200 followers", 200}};
    // Progress toward the milestones is read from the "gem" entry at the time of asking, so a test
    // sets it through prefs.
    c.followers = [this] { return int64_t(prefs->GetInt("gem", 0)); };
    c.replayOf = [this](int64_t score) { return replays ? replays(score) : std::string(); };
    c.playGhost = [this](const std::vector<uint8_t>& run, const std::string& name) {
      ghosts.emplace_back(std::string(run.begin(), run.end()), name);
    };
    // This closure and the next hold their own share of the state, so the stored text does not
    // depend on the Device staying alive.
    c.loadState = [s = state] { return *s; };
    // The comma stores the text first and then reports success.
    c.saveState = [s = state](const std::string& text) { return (*s = text, true); };
    c.after = [this, t = timer](double seconds, std::function<void()> fn) {
      // The wait is recorded as it was asked for, before scaling. With a timeScale of 0.001 a
      // 60-second wait takes 60 ms, yet waits still shows 60.
      waits.push_back(seconds);
      t->After(seconds * timeScale, std::move(fn));
    };
    c.requestTimeout = 5.0;
    // Backoff starts at 20 ms and by default stops growing at 200 ms, so tests that retry stay
    // quick.
    c.firstRetrySeconds = 0.02;
    c.maxRetrySeconds = maxRetrySeconds;
    services = std::make_unique<ServerGameServices>(c, engine->world(), *http);
  }
  ~Device() {
    // The services go first because they were given the client and the world by reference. The
    // client goes before the world is cleared, as it was built on that world's queue.
    services.reset();
    timer.reset();
    http.reset();
    engine->world().Clear();
  }
  template <class Pred>
  bool Until(Pred done) {
    // Draining runs the callbacks on the test's own thread, so the lambdas in these tests can
    // write to plain locals without a lock.
    return DrainUntil(engine->world().mainThread, done);
  }
  bool SignIn() {
    // An empty optional means no answer yet, which a plain bool could not tell from a refused
    // sign-in.
    std::optional<bool> ok;
    services->Authenticate([&](bool s) { ok = s; });
    return Until([&] { return ok.has_value(); }) && *ok;
  }
  // Open then commit, as the game saves.
  Status Save(const std::string& text) {
    // The callbacks write to locals by reference, so Save waits for the answer before it returns.
    std::optional<Status> done;
    services->OpenWithAutomaticConflictResolution(
        "items2", eng::DataSource::ReadNetworkOnly, eng::ConflictResolutionStrategy::UseMostRecentlySaved,
        [&](Status s, const eng::SavedGameMetadata& m) {
          // When the open fails nothing is committed, and the status of the open becomes the
          // result.
          if (s != Status::Success) return void(done = s);
          services->CommitUpdate(m, {}, std::vector<uint8_t>(text.begin(), text.end()),
                                 [&](Status c, const eng::SavedGameMetadata&) { done = c; });
        });
    EXPECT_TRUE(Until([&] { return done.has_value(); }));
    // If no answer came in time, the result is InternalError, so a caller's check for Success
    // fails too.
    return done.value_or(Status::InternalError);
  }
  // Open then read, as the game loads.
  std::optional<std::string> Load() {
    // Stays empty if the open fails or the read brings no bytes. A saved game that was never
    // written gives an empty string instead.
    std::optional<std::string> text;
    bool done = false;
    services->OpenWithAutomaticConflictResolution(
        "items2", eng::DataSource::ReadNetworkOnly, eng::ConflictResolutionStrategy::UseMostRecentlySaved,
        [&](Status s, const eng::SavedGameMetadata& m) {
          if (s != Status::Success) return void(done = true);
          services->ReadBinaryData(m, [&](Status, const std::optional<std::vector<uint8_t>>& bytes) {
            if (bytes) text = std::string(bytes->begin(), bytes->end());
            done = true;
          });
        });
    EXPECT_TRUE(Until([&] { return done; }));
    return text;
  }
  // Moves this device to `from`'s account with a code `from` shows; the code, empty on failure.
  std::string Link(Device& from) {
    std::string code;
    // A failure puts its message in code, so the wait ends either way. LinkWithCode then gets that
    // message as its code, and a refusal makes Link return an empty string.
    from.services->RequestLinkCode([&](bool ok, const std::string& c) { code = ok ? c : "failed: " + c; });
    // The code arrives in the other device's queue, so that one is drained here; the answer to
    // LinkWithCode arrives in this device's own.
    EXPECT_TRUE(from.Until([&] { return !code.empty(); }));
    std::optional<bool> linked;
    services->LinkWithCode(code, [&](bool ok, const std::string&) { linked = ok; });
    EXPECT_TRUE(Until([&] { return linked.has_value(); }));
    return linked.value_or(false) ? code : "";
  }
};

// Returns the text the server holds under this name. The two bracketed words keep a missing save
// and undecodable data apart from an empty save.
std::string Stored(FakeGameServer& server, const std::string& account, const std::string& name) {
  std::lock_guard lock(server.mutex);
  auto& mine = server.saves[account];
  auto it = mine.find(name);
  return it == mine.end() ? "<none>" : eng::Base64Decode(it->second.data).value_or("<bad>");
}

TEST(ServerGameServicesTest, DeviceIdIsMadeOnceKeptAndSignsInToTheSameAccount) {
  FakeGameServer server;
  auto state = std::make_shared<std::optional<std::string>>();
  std::string id, account;
  {
    // The first device is gone before the next one starts, and only the stored state passes
    // between them, as in a relaunch.
    Device d(server.url(), state);
    id = d.services->deviceId();
    EXPECT_TRUE(ServerGameServices::ValidDeviceId(id));
    EXPECT_EQ(id.size(), 43u);
    ASSERT_TRUE(d.SignIn());
    account = d.services->AccountStatus().account;
  }
  Device again(server.url(), state);
  EXPECT_EQ(again.services->deviceId(), id) << "a relaunch keeps the device";
  ASSERT_TRUE(again.SignIn());
  EXPECT_EQ(again.services->AccountStatus().account, account);
  // With no state given, a Device starts from an empty one of its own.
  EXPECT_NE(Device(server.url()).services->deviceId(), id) << "another device, another id";

  // Stored state that is not ours (damaged, or an id the server would refuse) makes a fresh id.
  for (const char* bad : {"{not json", "{\"device\":\"short\"}", "{\"device\":\"../../etc/passwd-xxxxxxxx\"}",
                          "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]"}) {
    auto damaged = std::make_shared<std::optional<std::string>>(bad);
    Device d(server.url(), damaged);
    EXPECT_TRUE(ServerGameServices::ValidDeviceId(d.services->deviceId())) << bad;
    // The replacement must be written back as well, or each launch would make yet another id and
    // with it another account.
    EXPECT_NE(damaged->value_or("").find(d.services->deviceId()), std::string::npos)
        << "the new id is stored";
  }
}

TEST(ServerGameServicesTest, SavedGamesRoundTripAndAConflictKeepsBothCopies) {
  FakeGameServer server;
  Device a(server.url()), b(server.url());
  // Each device first signs in on its own; Link then moves b to a's account, so that both write
  // the same saved game.
  ASSERT_TRUE(a.SignIn());
  ASSERT_TRUE(b.SignIn());
  ASSERT_FALSE(b.Link(a).empty());
  const std::string account = a.services->AccountStatus().account;
  EXPECT_EQ(b.services->AccountStatus().account, account);

  EXPECT_EQ(a.Load(), std::string()) << "never written: an empty payload";
  // The two bytes at the end are one UTF-8 letter, which shows that text beyond ASCII survives the
  // trip.
  EXPECT_EQ(a.Save("one \xc8\x99"), Status::Success);
  EXPECT_EQ(b.Load(), "one \xc8\x99");

  // b read version 1; a writes version 2; b's write still names version 1: the newer one (b's) wins, a's is
  // kept.
  EXPECT_EQ(a.Save("two"), Status::Success);
  std::optional<Status> done;
  // Made by hand so that b commits without opening again. A fresh open would read version 2, and
  // there would be no conflict to settle.
  eng::SavedGameMetadata opened;
  opened.filename = "items2";
  opened.isOpen = true;
  b.services->CommitUpdate(opened, {}, {'t', 'h', 'r', 'e', 'e'},
                           [&](Status s, const eng::SavedGameMetadata&) { done = s; });
  // Waiting for the pending work too, and not just the answer, makes sure the losing copy has
  // reached the server before it is looked for.
  ASSERT_TRUE(b.Until([&] { return done.has_value() && b.services->State().pendingReports == 0; }));
  EXPECT_EQ(*done, Status::Success);
  EXPECT_EQ(Stored(server, account, "items2"), "three");
  int kept = 0;
  {
    std::lock_guard lock(server.mutex);
    // rfind with position 0 tests whether the name starts with the prefix; what follows the prefix
    // is left open.
    for (const auto& [name, copy] : server.saves[account])
      if (name.rfind("items2.kept-", 0) == 0) {
        ++kept;
        EXPECT_EQ(eng::Base64Decode(copy.data), "two");
      }
  }
  EXPECT_EQ(kept, 1) << "the copy that lost is kept on the server";

  // A copy saved later than ours (another device's clock ahead) stays; ours is the one kept.
  {
    std::lock_guard lock(server.mutex);
    FakeGameServer::Save& s = server.saves[account]["items2"];
    // Plays the part of another device's save. The higher version makes b's write stale, and 2 to
    // the power of 50 milliseconds lies tens of thousands of years ahead, so this copy is newer
    // than one dated by a real clock.
    s.version += 1;
    s.data = eng::Base64Encode("future");
    s.modifiedMs = int64_t(1) << 50;
  }
  done.reset();
  b.services->CommitUpdate(opened, {}, {'n', 'o', 'w'},
                           [&](Status s, const eng::SavedGameMetadata&) { done = s; });
  ASSERT_TRUE(b.Until([&] { return done.has_value() && b.services->State().pendingReports == 0; }));
  EXPECT_EQ(Stored(server, account, "items2"), "future");
  // The device's own copy follows the winner as well; keeping "now" here would leave it out of
  // step with the server.
  EXPECT_EQ(b.services->PeekSavedGame("items2"), "future");
  {
    std::lock_guard lock(server.mutex);
    bool oursKept = false;
    for (const auto& [name, copy] : server.saves[account])
      oursKept |= name.rfind("items2.kept-", 0) == 0 && eng::Base64Decode(copy.data) == "now";
    EXPECT_TRUE(oursKept);
  }
}

TEST(ServerGameServicesTest, FailedRequestsAreTriedAgainWithGrowingWaits) {
  FakeGameServer server;
  server.failNext = 2;
  Device d(server.url());
  ASSERT_TRUE(d.SignIn()) << "two 503s, then the third try signs in";
  // Two failed tries and the one that worked.
  EXPECT_EQ(server.count("POST /v1/session"), 3);
  // The unlocks the sign-in reads come back before the outage below starts.
  ASSERT_TRUE(d.Until([&] { return server.count("GET /v1/achievements") == 1 && d.http->inFlight() == 0; }));

  // A score that meets a store outage is kept and sent once the server is back.
  server.failNext = 6;
  // ReportScore answers its callback after the first failure and goes on retrying by itself, so
  // this optional is set long before the score arrives.
  std::optional<bool> first;
  d.services->ReportScore(420, "distance.other", [&](bool ok) { first = ok; });
  ASSERT_TRUE(d.Until([&] { return first.has_value(); }));
  EXPECT_FALSE(*first) << "the caller hears the first try failed";
  ASSERT_TRUE(d.Until([&] { return d.services->State().pendingReports == 0; }));
  EXPECT_EQ(d.services->State().lastReportedScore, 420);
  std::lock_guard lock(server.mutex);
  EXPECT_EQ(server.boards["distance"].begin()->second.score, 420) << "posted to the board the alias names";
  // Six tries used up the failures and the seventh was taken.
  EXPECT_EQ(server.requests["POST /v1/leaderboards/*/scores"], 7);
}

// A whole number of seconds above zero replaces the first backoff of 0.02, so "3" gives a wait of
// 3.0. Zero, words, a date, a negative number and an eleven-digit one are all ignored, and the
// wait stays 0.02.
TEST(ServerGameServicesTest, ABusyServersRetryAfterIsWaitedOutCappedAndOnlyInWholeSeconds) {
  struct Case {
    std::string retryAfter;
    double firstWait;  // before the sign-in's second try
  };
  for (const Case& c : std::vector<Case>{{"3", 3.0},
                                         {"60", 60.0},
                                         {"0", 0.02},  // nothing to wait: the backoff's
                                         {"soon", 0.02},
                                         {"Wed, 21 Oct 2026 07:28:00 GMT", 0.02},
                                         {"-5", 0.02},
                                         {"99999999999", 0.02}}) {
    SCOPED_TRACE("Retry-After: " + c.retryAfter);
    FakeGameServer server;
    server.retryAfter = c.retryAfter;
    // Just the first sign-in request is turned away with the header, so two requests are expected.
    server.limitNext = 1;
    // The longest backoff is raised to 60 seconds here, while the timer below shortens the real
    // waiting a thousandfold.
    Device d(server.url(), nullptr, 60.0);
    d.timeScale = 0.001;
    ASSERT_TRUE(d.SignIn());
    EXPECT_EQ(server.count("POST /v1/session"), 2);
    ASSERT_FALSE(d.waits.empty());
    EXPECT_EQ(d.waits.front(), c.firstWait);
  }
}

TEST(ServerGameServicesTest, ALongRetryAfterEndsTheWaitOfThePlayerAndHoldsBackWhatIsKept) {
  FakeGameServer server;
  Device d(server.url(), nullptr, 60.0);
  d.timeScale = 0.0001;
  ASSERT_TRUE(d.SignIn());
  // With nothing left in flight, the one limited answer set up below goes to the leaderboard read
  // and not to a late request from the sign-in.
  ASSERT_TRUE(d.Until([&] { return d.http->inFlight() == 0; }));
  {
    std::lock_guard lock(server.mutex);
    server.retryAfter = "7200";
  }
  // The leaderboard screen's read is not kept waiting two hours: it says so at once.
  server.limitNext = 1;
  d.services->ShowLeaderboardUI();
  ASSERT_TRUE(d.Until([&] {
    auto s = d.services->State().screen;
    return s && s->summary.find("429") != std::string::npos;
  }));
  // One request in total, so the read was not tried again.
  EXPECT_EQ(server.count("GET /v1/leaderboards/*/top"), 1);

  // A score is kept and sent after the server's wait, capped at ten minutes.
  d.waits.clear();
  server.limitNext = 1;
  std::optional<bool> first;
  d.services->ReportScore(77, "distance", [&](bool ok) { first = ok; });
  ASSERT_TRUE(d.Until([&] { return first.has_value() && d.services->State().pendingReports == 0; }));
  EXPECT_FALSE(*first);
  // The 7200 seconds asked for are cut to 600. At this timeScale they pass in 60 ms.
  EXPECT_EQ(d.waits, std::vector<double>{600.0});
  std::lock_guard lock(server.mutex);
  EXPECT_EQ(server.boards["distance"].begin()->second.score, 77);
}

TEST(ServerGameServicesTest, OfflineTheGameGoesOnAndWhatWasEarnedIsSentOnALaterLaunch) {
  auto state = std::make_shared<std::optional<std::string>>();
  {
    // Nothing listens on this port, so the device behaves as if the server could not be reached.
    Device d("http://127.0.0.1:" + std::to_string(ClosedLocalPort()), state);
    // 150 is past the first milestone of 100 and short of the second at 200, so the list below
    // shows one of each.
    d.prefs->SetInt("gem", 150);
    EXPECT_FALSE(d.SignIn());
    d.services->ReportProgress("m100", 100.0, [](bool) {});
    // Of the two scores just the better is kept, so 99 gives way to 120 and the pending count is
    // 2, not 3.
    d.services->ReportScore(99, "distance", [](bool) {});
    d.services->ReportScore(120, "distance", [](bool) {});
    d.engine->world().mainThread.Drain();
    EXPECT_EQ(d.services->State().pendingReports, 2u) << "one unlock and the best score";
    EXPECT_TRUE(d.services->AccountStatus().offline);

    d.services->ShowLeaderboardUI();
    ASSERT_TRUE(d.Until([&] {
      auto s = d.services->State().screen;
      return s && s->summary.rfind("OFFLINE", 0) == 0;
    }));
    EXPECT_EQ(d.services->State().screen->summary,
              "OFFLINE: the leaderboard cannot be reached. Your runs are kept.");
    d.services->ShowAchievementsUI();
    // Read without waiting: the list is filled at once from what the device knows. An unlock the
    // server has not confirmed is marked as sending.
    const eng::GameServicesScreen s = *d.services->State().screen;
    EXPECT_EQ(s.rows, (std::vector<std::string>{"100 followers   UNLOCKED (sending)",
                                                "200 followers   locked   150 / 200"}));
    EXPECT_EQ(s.summary, "OFFLINE: as this device knows.   1 of 2 unlocked   next: 150 / 200 followers");
    std::optional<std::string> code;
    d.services->RequestLinkCode([&](bool, const std::string& m) { code = m; });
    ASSERT_TRUE(d.Until([&] { return code.has_value(); }));
    EXPECT_EQ(*code, "OFFLINE: no code can be made now");
  }
  // A new launch on the same stored state, now with a server, has to send what the first one could
  // not.
  FakeGameServer server;
  Device later(server.url(), state);
  ASSERT_TRUE(later.SignIn());
  ASSERT_TRUE(later.Until([&] { return later.services->State().pendingReports == 0; }));
  EXPECT_EQ(later.services->State().unlockedAchievements, std::vector<std::string>{"m100"});
  std::lock_guard lock(server.mutex);
  EXPECT_EQ(server.boards["distance"].begin()->second.score, 120);
}

// The best run's replay goes with its score, and stays with it while the score waits for a server, across
// launches; a lower score, or one whose run is not kept, never takes the replay's place.
TEST(ServerGameServicesTest, AScoreCarriesItsReplayThroughRetriesAndLaunches) {
  auto state = std::make_shared<std::optional<std::string>>();
  // The length is given because the run contains a zero byte, where a plain C string would end.
  // The 17 bytes are 16 characters plus the literal's closing zero.
  const std::string run("NRPL\x01\x00run-of-120", 17);
  {
    Device d("http://127.0.0.1:" + std::to_string(ClosedLocalPort()), state);
    // Only the run of 120 has a replay, so a replay sent with another score would show up as a
    // mix-up.
    d.replays = [&](int64_t score) { return score == 120 ? run : std::string(); };
    EXPECT_FALSE(d.SignIn());
    d.services->ReportScore(99, "distance", [](bool) {});
    d.services->ReportScore(120, "distance", [](bool) {});
    // A lower score after the best one must replace neither the waiting 120 nor its replay, which
    // leaves a single pending report.
    d.services->ReportScore(110, "distance", [](bool) {});
    d.engine->world().mainThread.Drain();
    EXPECT_EQ(d.services->State().pendingReports, 1u);
  }
  FakeGameServer server;
  server.failNext = 2;  // the first tries on the next launch find no server either
  Device later(server.url(), state);
  ASSERT_TRUE(later.SignIn());
  ASSERT_TRUE(later.Until([&] { return later.services->State().pendingReports == 0; }));
  later.services->ReportScore(130, "distance", [](bool) {});  // no replay kept for it: the score alone
  ASSERT_TRUE(later.Until([&] { return later.services->State().lastReportedScore == 130; }));
  std::lock_guard lock(server.mutex);
  // The scores 99 and 110 never reach the server. Whole objects are compared, so the post for 130
  // must have no replay field at all, not even an empty one.
  ASSERT_EQ(server.scorePosts.size(), 2u);
  EXPECT_EQ(server.scorePosts[0], (nlohmann::json{{"score", 120}, {"replay", eng::Base64Encode(run)}}));
  EXPECT_EQ(server.scorePosts[1], (nlohmann::json{{"score", 130}}));
}

// A verified place is marked; tapping it plays its run as a ghost, and a place without one, or a server that
// cannot answer, says so on the board.
TEST(ServerGameServicesTest, TappingAPlacePlaysItsRunOrSaysWhyNot) {
  FakeGameServer server;
  Device me(server.url());
  ASSERT_TRUE(me.SignIn());
  {
    std::lock_guard lock(server.mutex);
    // Ann's place gets a replay and Bo's does not; that alone decides which row is marked
    // VERIFIED.
    server.names = {{"ann", "Ann"}, {"bo", "Bo"}};
    server.boards["distance"] = {{"ann", {"ann", 900, 1}}, {"bo", {"bo", 800, 2}}};
    server.replays["ann"] = eng::Base64Encode("NRPL-of-ann");
  }
  // Gives an empty text when no screen is open, so it can be called at any time.
  auto summary = [&] { return me.services->State().screen.value_or(eng::GameServicesScreen{}).summary; };
  // Presses the row's button as a player would, then waits until the summary has changed and is no
  // longer the passing "Fetching" text. A failed ASSERT in here leaves just the lambda, not the
  // test.
  auto tap = [&](const char* row, const std::string& before) {
    eng::GameObject* o = me.engine->world().Find(row);
    ASSERT_NE(o, nullptr) << row;
    o->GetComponent<eng::Button>()->Invoke();
    ASSERT_TRUE(
        me.Until([&] { return summary() != before && summary().find("Fetching") == std::string::npos; }));
  };
  auto show = [&] {
    me.services->ShowLeaderboardUI();
    ASSERT_TRUE(me.Until([&] { return summary() != "Loading the leaderboard..."; }));
  };
  show();
  EXPECT_EQ(me.services->State().screen->rows,
            (std::vector<std::string>{"#1   Ann   900 m   VERIFIED", "#2   Bo   800 m"}));
  const std::string board = summary();
  // Rows are numbered from 0, so Row1 is place #2, Bo's.
  tap("Row1", board);
  EXPECT_EQ(summary(), "No replay of this run: only VERIFIED runs have one");
  EXPECT_TRUE(me.ghosts.empty());

  server.failNext = 3;  // every try of the fetch finds the server unavailable
  tap("Row0", summary());
  EXPECT_EQ(summary(), "OFFLINE: the run cannot be fetched. Try again later.");
  EXPECT_TRUE(me.ghosts.empty());

  me.services->ShowAchievementsUI();  // another screen between: the board is shown afresh
  show();
  tap("Row0", summary());
  ASSERT_EQ(me.ghosts.size(), 1u);
  // The game gets the decoded run, not the Base64 text the server stores, together with the
  // runner's name.
  EXPECT_EQ(me.ghosts[0], (std::pair<std::string, std::string>{"NRPL-of-ann", "Ann"}));
  EXPECT_FALSE(me.services->State().overlayShown) << "the ghost run is shown instead";
}

TEST(ServerGameServicesTest, LeaderboardScreenShowsTheTopTenAndThePlacesAroundThePlayer) {
  FakeGameServer server;
  Device me(server.url());
  ASSERT_TRUE(me.SignIn());
  {
    std::lock_guard lock(server.mutex);
    // Twenty runners from 10,000 down to 8,100 in steps of 100, so each place can be worked out
    // from the score.
    for (int i = 0; i < 20; ++i) {
      const std::string acc = "other" + std::to_string(i);
      server.names[acc] = "Runner" + std::to_string(i);
      server.boards["distance"][acc] = {acc, 10000 - i * 100, i + 1};
    }
  }
  std::optional<std::string> named;
  // This name already belongs to one of the runners above, so the server must refuse it.
  me.services->SetDisplayName("Runner3", [&](bool, const std::string& m) { named = m; });
  ASSERT_TRUE(me.Until([&] { return named.has_value(); }));
  EXPECT_EQ(*named, "That name is taken: try another");
  named.reset();
  me.services->SetDisplayName("Ana B.", [&](bool, const std::string& m) { named = m; });
  ASSERT_TRUE(me.Until([&] { return named.has_value(); }));
  EXPECT_EQ(*named, "Your name is now Ana B.");

  me.services->ReportScore(8350, "distance", [](bool) {});  // 18th: 17 ahead of it
  ASSERT_TRUE(me.Until([&] { return me.services->State().pendingReports == 0; }));
  me.services->ShowLeaderboardUI();
  // The screen opens at once with this text, and the wait below ends when the reply replaces it.
  EXPECT_EQ(me.services->State().screen->summary, "Loading the leaderboard...");
  ASSERT_TRUE(me.Until([&] { return me.services->State().screen->summary != "Loading the leaderboard..."; }));
  const eng::GameServicesScreen s = *me.services->State().screen;
  EXPECT_EQ(s.summary, "You are #18");
  // Ten rows, one gap and nine places make 20. The second part starts five places above the player
  // and ends where the board does, three places below.
  ASSERT_EQ(s.rows.size(), 20u);  // the top 10, a gap, then #13 to the last, #21
  EXPECT_EQ(s.rows[0], "#1   Runner0   10,000 m");
  EXPECT_EQ(s.rows[9], "#10   Runner9   9,100 m");
  EXPECT_EQ(s.rows[10], "...");
  EXPECT_EQ(s.rows[11], "#13   Runner12   8,800 m");
  // The second part starts at row 11 with #13, so #18 stands at row 11 + 5 = 16.
  EXPECT_EQ(s.rows[16], "#18   Ana B.   8,350 m   < YOU");
  EXPECT_EQ(s.rows[19], "#21   Runner19   8,100 m");

  // The best distance the game restores is the player's own, not the board's.
  std::optional<std::vector<int64_t>> scores;
  // Asked for by the alias, and the answer holds one score, 8350, although the board's best is
  // 10,000.
  me.services->LoadScores("distance.other", [&](const std::vector<int64_t>& v) { scores = v; });
  ASSERT_TRUE(me.Until([&] { return scores.has_value(); }));
  EXPECT_EQ(*scores, std::vector<int64_t>{8350});
}

// A score the server refuses is not sent again, and the board says why until a later score is taken.
TEST(ServerGameServicesTest, ARefusedScoreIsShownOnTheBoardUntilALaterOneIsTaken) {
  FakeGameServer server;
  Device me(server.url());
  ASSERT_TRUE(me.SignIn());
  // Opens the board again on each call, because a refusal is seen only on a freshly loaded screen
  // here.
  auto rows = [&] {
    me.services->ShowLeaderboardUI();
    EXPECT_TRUE(
        me.Until([&] { return me.services->State().screen->summary != "Loading the leaderboard..."; }));
    return me.services->State().screen->rows;
  };
  // An empty reason gets a standard wording. Line breaks and control characters become spaces, so
  // the notice stays on one row, and a long reason is cut and ends in three dots.
  const struct {
    const char* message;
    const char* row;
  } cases[] = {
      {"the run reaches 4085", "NOT COUNTED: your 5,000 m run, the run reaches 4085"},
      {"", "NOT COUNTED: your 5,000 m run, refused by the server"},
      {"a\nb\x01 0123456789012345678901234567890123456789012345678901234567890123456789",
       "NOT COUNTED: your 5,000 m run, a b  0123456789012345678901234567890123456789012345678901234..."},
      // A character the cut would split is left out whole.
      {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\u00e9t\u00e9",
       "NOT COUNTED: your 5,000 m run, xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    {
      std::lock_guard lock(server.mutex);
      // An empty message still refuses the score; the server takes scores again only after the
      // reset further down.
      server.refuseScores = c.message;
    }
    me.services->ReportScore(5000, "distance", [](bool) {});
    // A refused score leaves the queue, so the pending count falls to 0 as it does after a
    // success.
    ASSERT_TRUE(me.Until([&] { return me.services->State().pendingReports == 0; }));
    EXPECT_EQ(rows(), std::vector<std::string>{c.row});
  }
  size_t posts;
  {
    std::lock_guard lock(server.mutex);
    // Counted after the last refusal, so that a refused score sent once more would show in the
    // final comparison.
    posts = server.scorePosts.size();
  }
  {
    std::lock_guard lock(server.mutex);
    server.refuseScores.reset();
  }
  me.services->ReportScore(4085, "distance", [](bool) {});
  ASSERT_TRUE(me.Until([&] { return me.services->State().lastReportedScore == 4085; }));
  // The accepted score is lower than the refused 5,000, yet it clears the notice and takes the
  // place on the board.
  EXPECT_EQ(rows(), std::vector<std::string>{"#1   (no name)   4,085 m   < YOU"});
  std::lock_guard lock(server.mutex);
  EXPECT_EQ(server.scorePosts.size(), posts + 1) << "a refused score is not sent again";
}

TEST(ServerGameServicesTest, LinkCodesAndNamesAreCheckedAndAnExpiredTokenSignsInAgain) {
  FakeGameServer server;
  Device a(server.url()), b(server.url());
  ASSERT_TRUE(a.SignIn());
  ASSERT_TRUE(b.SignIn());
  struct Case {
    const char* code;
    const char* message;
  };
  // The first code is too short and the second holds a letter that codes do not use. The third has
  // the right form, so it is turned down as a code that is not valid any more.
  const Case cases[] = {
      {"K7M3", "A code is 8 letters and digits, as the other device shows it"},
      {"K7M3QX2O",
       "A code is 8 letters and digits, as the other device shows it"},  // O is not in the alphabet
      {"K7M3QX29", "That code is not valid any more: ask the other device for a new one"},
  };
  for (const Case& c : cases) {
    std::optional<std::string> said;
    b.services->LinkWithCode(c.code, [&](bool ok, const std::string& m) { said = (ok ? "ok " : "") + m; });
    ASSERT_TRUE(b.Until([&] { return said.has_value(); }));
    EXPECT_EQ(*said, c.message) << c.code;
  }
  // Failed attempts must leave b on its own account.
  EXPECT_NE(b.services->AccountStatus().account, a.services->AccountStatus().account);
  std::string shown;
  a.services->RequestLinkCode([&](bool ok, const std::string& code) { shown = ok ? code : ""; });
  ASSERT_TRUE(a.Until([&] { return !shown.empty(); }));
  EXPECT_EQ(a.services->AccountStatus().linkCode, shown);
  std::optional<bool> linked;
  std::string lower = shown;
  for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  b.services->LinkWithCode(lower.substr(0, 4) + "-" + lower.substr(4),
                           [&](bool ok, const std::string&) { linked = ok; });
  ASSERT_TRUE(b.Until([&] { return linked.has_value(); }));
  EXPECT_TRUE(*linked) << "typed in lower case with a dash, as a player might";
  EXPECT_EQ(b.services->AccountStatus().account, a.services->AccountStatus().account);

  // One name for each way to break the rule: empty, 25 characters where 20 are allowed, a
  // semicolon and a tab.
  for (const char* name : {"", "this name is far too long", "semi;colon", "tab\tname"}) {
    std::optional<std::string> said;
    b.services->SetDisplayName(name, [&](bool, const std::string& m) { said = m; });
    ASSERT_TRUE(b.Until([&] { return said.has_value(); }));
    EXPECT_EQ(*said, "A name is 1 to 20 letters, digits, spaces and _-.") << name;
  }

  {
    std::lock_guard lock(server.mutex);
    // The devices still hold their old tokens, so b's next request is refused, and b has to sign
    // in again and then repeat it.
    server.tokenAccount.clear();  // every token expired
  }
  b.services->ReportProgress("m200", 100.0, [](bool) {});
  ASSERT_TRUE(b.Until([&] { return b.services->State().pendingReports == 0; }));
  std::lock_guard lock(server.mutex);
  // The unlock has to land on a's account: the new sign-in must return b to the account it was
  // linked to, not to its first one.
  EXPECT_EQ(server.unlocked[a.services->AccountStatus().account], std::vector<std::string>{"m200"});
  // No request may have gone out with an empty or malformed token, not even while b was signing in
  // again.
  for (const std::string& h : server.authorizations) EXPECT_EQ(h.rfind("Bearer tok", 0), 0u) << h;
}

TEST(ServerGameServicesTest, OnlyHttpsOrThisMachineIsAcceptedAsTheServer) {
  struct Case {
    const char* url;
    bool ok;
  };
  for (const Case& c : {Case{"https://play.example.org", true}, Case{"https://play.example.org:8443/", true},
                        Case{"http://127.0.0.1:8080", true}, Case{"http://localhost", true},
                        Case{"http://[::1]:9", true}, Case{"http://play.example.org", false},
                        Case{"http://127.0.0.1.example.org", false}, Case{"http://user@127.0.0.1", false},
                        Case{"ftp://play.example.org", false}, Case{"https://", false}, Case{"", false}})
    EXPECT_EQ(ServerGameServices::AcceptableUrl(c.url), c.ok) << c.url;
}

}  // namespace
