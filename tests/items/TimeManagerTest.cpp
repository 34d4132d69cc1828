/*
 * Checks how a remote time service's reply becomes the shop's day of the year, from bare parsing
 * up to a full game session. The first two tests call the reply parser and the timestamp
 * conversion directly. The fixture tests then run TimeManager in the game scene: a request goes
 * over libcurl to a local HTTP server, the answer comes back through the world's main-thread
 * queue, and the outcome is read from the shared state, the prefs, the log and the analytics
 * events. Frames must keep running for an answer to arrive. The last test starts from the
 * session's config and waits through the script driver.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "app/GameSession.h"
#include "app/ScriptDriver.h"
#include "engine/services/Analytics.h"
#include "engine/services/SystemClock.h"
#include "game/items/TimeManager.h"
#include "game/items/TimeReply.h"
#include "game/services/MixpanelManager.h"
#include "platform/desktop/CurlHttpClient.h"
#include "tests/support/GameFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ScopedTimeZone.h"

namespace {

constexpr double k2024Jan1 = 1704067200;       // 2024-01-01 00:00:00 UTC
constexpr double k2024Dec31Noon = 1735646400;  // 2024-12-31 12:00:00 UTC (a leap year's last day)
constexpr double k2025Jan1 = 1735689600;       // 2025-01-01 00:00:00 UTC

// Quotes are dropped wherever they stand, so 17040"672"00 reads as 1704067200, and white space
// around the number is accepted. What remains must be a decimal number from end to end: 12abc,
// 0x10 and an embedded NUL give no value. Overflow is still a number, 1e400 becoming infinity,
// while the words nan and inf are refused.
TEST(TimeReply, ReadsQuotedUnquotedAndMalformedBodies) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::optional<double> none;
  struct Case {
    std::string body;
    std::optional<double> seconds;  // none: not a time
  } cases[] = {
      {"1704067200", 1704067200},
      {"\"1704067200\"", 1704067200},
      {"17040\"672\"00", 1704067200},
      {" \"1704067200\"\n", 1704067200},
      {"1704067200.75", 1704067200.75},
      {"+12", 12},
      {"-86400", -86400},
      {"1.7e9", 1.7e9},
      {"1e400", inf},
      {"-1e400", -inf},
      {"1e-400", 0},
      {std::string(100000, '9'), inf},
      {"", none},
      {"\"\"", none},
      {"abc", none},
      {"12abc", none},
      {"0x10", none},
      {"1 2", none},
      {"{\"t\":1}", none},
      {"nan", none},
      {"inf", none},
      {"<html><body>500 Internal Server Error</body></html>", none},
      {std::string("12\0", 3), none},
  };
  // The failure message shows at most 40 characters, as one body is 100000 digits long.
  for (const Case& c : cases)
    EXPECT_EQ(game::ReadTimeReply(c.body), c.seconds) << "body: " << c.body.substr(0, 40);
}

// The zone strings follow POSIX, where the sign is reversed: JST-9 is nine hours ahead of UTC and
// EST5 five hours behind. Midnight UTC on 1 January 2024 is therefore 19:00 on 31 December 2023
// under EST5, which gives day 365 of 2023. A year later the same shift lands on day 366, because
// 2024 is a leap year.
TEST(TimeManagerDate, DayOfTheYearFollowsTheDeviceZoneAndLeapYears) {
  struct Case {
    const char* tz;
    double seconds;
    int year, dayOfYear, dayOfMonth;
  } cases[] = {
      {"UTC0", k2024Jan1, 2024, 1, 1},
      {"JST-9", k2024Jan1, 2024, 1, 1},
      {"EST5", k2024Jan1, 2023, 365, 31},
      {"EST5", k2025Jan1, 2024, 366, 31},
      {"JST-9", k2024Dec31Noon, 2024, 366, 31},
      {"EST5", k2024Dec31Noon, 2024, 366, 31},
      {"JST-9", 0, 1970, 1, 1},
      {"EST5", 0, 1969, 365, 31},
      {"UTC0", 951782400, 2000, 60, 29},  // 2000-02-29, a leap century
      {"UTC0", 4107542400, 2100, 60, 1},  // 2100-03-01: 2100 is not a leap year
  };
  eng::SystemClock clock;
  for (const Case& c : cases) {
    ScopedTimeZone zone(c.tz);
    // A fresh log for each case, so the size check below proves that one conversion writes exactly
    // one line.
    eng::Log log;
    auto t = game::TimeManager::UnixTimeStampToDateTime(c.seconds, clock, &log);
    ASSERT_TRUE(t) << c.tz << " " << c.seconds;
    EXPECT_EQ(t->year, c.year) << c.tz << " " << c.seconds;
    EXPECT_EQ(t->dayOfYear, c.dayOfYear) << c.tz << " " << c.seconds;
    EXPECT_EQ(t->day, c.dayOfMonth) << c.tz << " " << c.seconds;
    ASSERT_EQ(log.Pending().size(), 1u);
    // The hour and minute are logged as local time without zero padding.
    EXPECT_EQ(log.Pending()[0], std::to_string(t->hour) + " " + std::to_string(t->minute));
  }
  ScopedTimeZone zone("EST5");
  eng::Log log;
  // 13:07 UTC less five hours is 8:07, logged as "8 7".
  EXPECT_EQ(game::TimeManager::UnixTimeStampToDateTime(k2024Jan1 + 3600 * 13 + 60 * 7, clock, &log)->hour, 8);
  EXPECT_EQ(log.Pending().back(), "8 7");
  // Two days past either limit is more than a zone offset can bring back into range. The log is
  // null here, so a refusal has to work without one.
  for (double bad : {eng::SystemClock::kMaxSeconds + 86400 * 2, eng::SystemClock::kMinSeconds - 86400 * 2,
                     1e20, std::nan(""), std::numeric_limits<double>::infinity()})
    EXPECT_FALSE(game::TimeManager::UnixTimeStampToDateTime(bad, clock, nullptr)) << bad;
}

// Keeps event names in the order they were tracked and drops their properties, so tests can
// compare the exact sequence. Nothing is queued, so each event counts as sent at once.
struct RecordedEvents : eng::Analytics {
  std::vector<std::string> events;
  void Track(const std::string& name, const nlohmann::ordered_json&) override { events.push_back(name); }
  size_t sentCount() const override { return events.size(); }
  size_t queuedCount() const override { return 0; }
};

// The game scene with a real web client and a real local time service whose answer each case sets.
class TimeFetchTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    server.server.Get("/UnixTime/tounix", [this](const httplib::Request& req, httplib::Response& res) {
      // The handler runs on a server thread while the test changes the answer from its own, hence
      // the lock. It is held through the sleep, so a call to Answer made meanwhile waits until
      // this reply has been filled in.
      std::lock_guard lock(mutex);
      queries.push_back(req.target);
      if (sleepMs) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
      res.status = status;
      res.set_content(body, "application/json");
    });
    server.Start();
    // The client gets the world's main-thread queue, and the world is given a plain pointer while
    // the fixture keeps ownership.
    http = std::make_unique<plat::CurlHttpClient>(world().mainThread);
    world().SetService<eng::HttpClient>(http.get());
    world().SetService<eng::Analytics>(&analytics);
    if (!world().FindObjectOfType<game::MixpanelManager>(true))
      world().CreateObject("MixpanelManager")->AddComponent<game::MixpanelManager>();
    tm = Find<game::TimeManager>("TimeManager");
    ASSERT_NE(tm, nullptr);
    tm->serviceUrl = server.url("/");
    // These hooks stand in for the shop's buttons: one counts the requests to place them, the
    // other reports how many are already shown.
    tm->updateButtons = [this] { ++placings; };
    tm->placedButtons = [this] { return buttonsShown; };
  }
  void TearDown() override {
    // As the game closes: the web client's worker stops before the world's queue it answers through goes.
    world().SetService<eng::HttpClient>(nullptr);
    http.reset();
    engine.reset();
  }
  // Sets the reply for the requests that follow. Leaving out the sleep also clears a delay set
  // earlier.
  void Answer(int s, std::string b, int sleep = 0) {
    std::lock_guard lock(mutex);
    status = s;
    body = std::move(b);
    sleepMs = sleep;
  }
  // Drains the log first, so Logged sees only lines from this fetch. The loop sleeps in real time
  // for the network and steps a frame each turn to let the answer be delivered; the 15 second
  // limit keeps a stuck fetch from hanging the test.
  void FetchToTheEnd() {
    world().log.Drain();
    tm->UpdateDay();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (tm->fetching() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      Frames(1);
    }
    ASSERT_FALSE(tm->fetching()) << "the fetch never ended";
  }
  // Matches whole lines, not parts of them, so the trailing space in lines such as "finally "
  // counts. Reading the pending lines leaves them in place for further checks.
  bool Logged(const std::string& line) const {
    for (const auto& l : engine->world().log.Pending())
      if (l == line) return true;
    return false;
  }
  // The device's own current day of the month, unrelated to the date the server sends.
  int TodayOfMonth() { return eng::SystemClock().LocalNow()->day; }

  // Guards status, body, sleepMs and queries, which the server's thread and the test share.
  std::mutex mutex;
  int status = 200;
  std::string body;
  int sleepMs = 0;
  std::vector<std::string> queries;
  std::unique_ptr<plat::CurlHttpClient> http;
  RecordedEvents analytics;
  game::TimeManager* tm = nullptr;
  int placings = 0;
  int buttonsShown = 0;
  // Last, so it is stopped first: a request still being answered when a case ends writes to the members above.
  LocalHttpServer server;
};

// The HTTP status does not decide the outcome: a numeric body sent with status 500 still sets the
// day. The same timestamp can give different days by zone, 1704067200 being day 1 under JST-9 and
// day 365 under EST5.
TEST_F(TimeFetchTest, RepliesSetTheDayByTheDeviceZone) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    int eastDay, westDay;  // -1: the default selection
    bool aNumber = true;   // false: the body is no number (no failure event)
  } cases[] = {
      {"quoted", 200, "\"1704067200\"", 1, 365},
      {"unquoted", 200, "1704067200", 1, 365},
      {"quotes inside", 200, "\"17040\"67200\"", 1, 365},
      {"leap year's last day", 200, "\"1735646400\"", 366, 366},
      {"HTTP error with a numeric body", 500, "1735646400", 366, 366},
      // Not a time at all: the default shop, as the reply came no failure event.
      {"empty", 200, "", -1, -1, false},
      {"a word", 200, "soon", -1, -1, false},
      {"an error page", 500, "<html><body><h1>500 Internal Server Error</h1></body></html>", -1, -1, false},
      {"a captive portal", 200, "<!DOCTYPE html><html><form action=\"/login\">Sign in</form></html>", -1, -1,
       false},
      // A number no date can hold: the default shop with its failure event.
      {"out of range", 200, "\"1e20\"", -1, -1},
      {"huge body that is not a number", 200, std::string(60000, '7'), -1, -1},
  };
  for (const char* tz : {"JST-9", "EST5"}) {
    ScopedTimeZone zone(tz);
    const bool east = std::string(tz) == "JST-9";
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(tz) + ": " + c.what);
      // Attempt 7 must turn up in the log lines, and the stored day 123 matches no expected day,
      // so a value left from before the fetch would show.
      game::TimeManager::shared(world()).currenAttempNumber = 7;
      prefs->SetInt("day", 123);
      analytics.events.clear();
      placings = 0;
      Answer(c.status, c.body);
      FetchToTheEnd();
      const int want = east ? c.eastDay : c.westDay;
      EXPECT_EQ(game::TimeManager::shared(world()).day, want);
      EXPECT_TRUE(Logged("SHOP: ATTEMPT 7 finally "));
      EXPECT_TRUE(Logged("SHOP: ATTEMPT 7 placing buttons for day " + std::to_string(want)));
      EXPECT_EQ(placings, 1);
      ASSERT_FALSE(analytics.events.empty());
      // Tracked first for every reply that arrives, whatever its body holds. The spelling is part
      // of the event name.
      EXPECT_EQ(analytics.events[0], "Time API Succes");
      if (want > 0) {
        // The fallback of -5 is no day, so a missing key fails the check.
        EXPECT_EQ(prefs->GetInt("day", -5), want);
        EXPECT_EQ(game::TimeManager::shared(world()).lastDayUpdate, TodayOfMonth());
        EXPECT_TRUE(Logged("SHOP: ATTEMPT 7 FETCHED DAY " + std::to_string(want)));
        EXPECT_EQ(analytics.events.size(), 1u) << "no failure event for a body that is not a number";
      } else if (c.aNumber) {
        // Reached by 1e20 and by the 60000 sevens, which overflow to infinity. Both parse as
        // numbers but fit no date, so the failure event follows the success event.
        EXPECT_FALSE(prefs->HasKey("day"));
        EXPECT_EQ(game::TimeManager::shared(world()).lastDayUpdate, -1);
        EXPECT_TRUE(Logged("SHOP: ATTEMPT 7 EXCEPTION "));
        EXPECT_EQ(analytics.events.back(), "Time API Fail");
      } else {
        EXPECT_FALSE(prefs->HasKey("day")) << "no day is stored from a reply that holds none";
        EXPECT_EQ(game::TimeManager::shared(world()).lastDayUpdate, -1) << "the next opening asks again";
        EXPECT_TRUE(Logged("SHOP: ATTEMPT 7 reply is not a time"));
        EXPECT_EQ(analytics.events, std::vector<std::string>{"Time API Succes"});
      }
    }
  }
  // The handler appends to the list on the server's thread. The base URL was built with a slash at
  // its end, and the path must still come out with single slashes.
  std::lock_guard lock(mutex);
  for (const auto& q : queries) EXPECT_EQ(q, "/UnixTime/tounix?date=now");
}

TEST_F(TimeFetchTest, NetworkErrorsGiveTheDefaultShopAtOnce) {
  struct Case {
    const char* what;
    std::string url;
  } cases[] = {
      {"time-out", server.url("")},
      {"refused connection", "http://127.0.0.1:" + std::to_string(ClosedLocalPort())},
      {"no URL configured", ""},
  };
  // A 1.5 second reply against a 0.3 second limit makes the first case time out; the other two do
  // not reach this server.
  Answer(200, "\"1704067200\"", 1500);
  tm->timeoutSeconds = 0.3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tm->serviceUrl = c.url;
    // Starts from a day that looks properly fetched, so the checks prove that a network error
    // wipes the shared day, its update mark and the stored pref.
    game::TimeManager::shared(world()).currenAttempNumber = 3;
    game::TimeManager::shared(world()).day = 40;
    game::TimeManager::shared(world()).lastDayUpdate = 5;
    prefs->SetInt("day", 40);
    analytics.events.clear();
    placings = 0;
    FetchToTheEnd();
    EXPECT_EQ(game::TimeManager::shared(world()).day, -1);
    EXPECT_EQ(game::TimeManager::shared(world()).lastDayUpdate, -1);
    EXPECT_FALSE(prefs->HasKey("day"));
    EXPECT_TRUE(Logged("SHOP: ATTEMPT 3 network error"));
    EXPECT_FALSE(Logged("SHOP: ATTEMPT 3 finally ")) << "the network-error path skips the finally lines";
    EXPECT_EQ(placings, 1);
    EXPECT_EQ(analytics.events, std::vector<std::string>{"Time API Fail"});
  }
}

TEST_F(TimeFetchTest, AGoodReplyWhileDealsAreShownStoresTheDayButPlacesNothing) {
  ScopedTimeZone zone("UTC0");
  // With buttons already on show the new day is still recorded, but the placing step and its log
  // line are skipped.
  buttonsShown = 10;
  Answer(200, "\"1735646400\"");
  FetchToTheEnd();
  EXPECT_EQ(game::TimeManager::shared(world()).day, 366);
  EXPECT_EQ(prefs->GetInt("day"), 366);
  EXPECT_TRUE(Logged("SHOP: ATTEMPT 0 finally "));
  EXPECT_FALSE(Logged("SHOP: ATTEMPT 0 placing buttons for day 366"));
  EXPECT_EQ(placings, 0);
}

// Three frames must fall short of the 0.1 second delay and eight must pass it.
TEST_F(TimeFetchTest, TheDelayedFormWaitsItsSecondsAndAnotherSessionStartsAfresh) {
  Answer(200, "1704067200");
  tm->UpdateDay(0.1f);
  Frames(3);
  EXPECT_FALSE(tm->fetching());
  Frames(5);
  // The local server may answer within these same frames, so a fetch under way and a day already
  // set both count as started.
  EXPECT_TRUE(tm->fetching() || game::TimeManager::shared(world()).day != -1);
  // The shared state belongs to a world, so a second one has its own initial values despite the
  // fetch made in the first.
  eng::World other;  // another session in the same process
  EXPECT_EQ(game::TimeManager::shared(other).day, -1);
  EXPECT_EQ(game::TimeManager::shared(other).currenAttempNumber, 0);
  EXPECT_EQ(game::TimeManager::shared(other).lastDayUpdate, -1);
}

}  // namespace

namespace {

// The whole path as the game runs it: the config's URL through the session to TimeManager, the session's
// own libcurl client, and the driver's waitweb holding the script until the answer is in.
TEST(TimeServiceSession, TheConfiguredServiceAnswersThroughTheSessionAndTheDriverWaitsForIt) {
  ScopedTimeZone zone("UTC0");
  // Declared before the session, so it is destroyed after it and outlives the session's web
  // client.
  LocalHttpServer server;
  server.server.Get("/UnixTime/tounix", [](const httplib::Request&, httplib::Response& res) {
    // The delay keeps the fetch in flight for the check after UpdateDay and gives waitweb
    // something to wait for.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    res.set_content("\"1735646400\"", "application/json");
  });
  server.Start();
  app::GameSession::Config c;
  c.echoLog = false;
  c.timeServiceUrl = server.url("");
  app::GameSession session(c);
  session.StepUntilScene("Game", 11.0f);  // past the loading scene
  session.StepFixed();
  auto* tm = session.world().Find("TimeManager")->GetComponent<game::TimeManager>();
  ASSERT_EQ(tm->serviceUrl, server.url(""));
  tm->UpdateDay();
  EXPECT_TRUE(tm->fetching());
  std::ostringstream out, err;
  app::ScriptDriver driver(session, out, err);
  // Without waitweb the dump could be taken before the answer, with fetching still true. The whole
  // output is parsed as one JSON document, so the script dumps once.
  std::istringstream script("waitweb\ndump\n");
  ASSERT_EQ(driver.Run(script, "test"), 0) << err.str();
  const auto snap = nlohmann::json::parse(out.str());
  EXPECT_EQ(snap["webTime"]["day"], 366);
  EXPECT_EQ(snap["webTime"]["fetching"], false);
  EXPECT_EQ(snap["prefs"]["day"], 366);
}

}  // namespace
