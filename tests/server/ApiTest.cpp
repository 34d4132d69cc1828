// The HTTP contract, end to end over a real socket, on each store.
#include <algorithm>
#include <future>
#include <map>
#include <mutex>

#include <set>
#include <sstream>
#include <thread>

#include "server/api/Validation.h"
#include "tests/server/ServerFixture.h"

namespace srvtest {
namespace {

// Each test here runs once per store named at the end of the file. Time is moved by adding to
// nowMs_ instead of waiting, so expiry can be checked to the millisecond. Where HTTP does not show
// enough, tests go to db_ or api_ directly.
class Api : public ServerTest {};

TEST_P(Api, TimeServiceAnswersABareNumber) {
  Reply r = Get("/UnixTime/tounix?date=now");
  EXPECT_EQ(r.status, 200);
  // Integer division drops the milliseconds, so the answer is in whole seconds.
  EXPECT_EQ(r.body, std::to_string(nowMs_ / 1000));
  EXPECT_EQ(Get("/UnixTime/tounix?date=yesterday").status, 400);
  EXPECT_EQ(Get("/UnixTime/tounix").status, 400);
}

TEST_P(Api, DevicesKeepTheirAccountAndTokensExpire) {
  Reply first = SignIn(1);
  ASSERT_EQ(first.status, 200) << first.body;
  EXPECT_EQ(first.json["name"], "");
  // 30 days in seconds: 30 * 86400 = 2592000.
  EXPECT_EQ(first.json["expires_in"], 2592000);
  const std::string token = first.json["token"];
  // Six bits go into each character, so 256 bits take 43 characters when no padding is added.
  EXPECT_EQ(token.size(), 43u);  // 256 bits, base64url
  Reply again = SignIn(1);
  EXPECT_EQ(again.json["account"], first.json["account"]);
  // Signing in again gives a new token but does not cancel the old one, which the requests below
  // still use.
  EXPECT_NE(again.json["token"], first.json["token"]);
  EXPECT_NE(SignIn(2).json["account"], first.json["account"]);

  EXPECT_EQ(Get("/v1/me", token).json["account"], first.json["account"]);
  EXPECT_EQ(Get("/v1/me").status, 401);
  EXPECT_EQ(Get("/v1/me", token + "x").status, 401);
  EXPECT_EQ(Call("GET", "/v1/me", "", "", {{"Authorization", token}}).status, 401);  // no "Bearer "
  // Moves the clock to exactly the end of the session's life. The token must be refused at that
  // very millisecond, not one later.
  nowMs_ += srv::Store::kSessionLifeMs;
  Reply expired = Get("/v1/me", token);
  EXPECT_EQ(expired.status, 401);
  EXPECT_EQ(expired.json["error"], "unauthorized");

  // Neither the token nor the device id is kept as sent.
  static const srv::Statement secrets{"SELECT s.token_hash, d.device_hash FROM sessions s, devices d"};
  // The query pairs each session with each device, so a row holds one hash of each kind. A length
  // of 64 fits a 256-bit digest written in hex, and neither the token nor the device id may appear
  // inside it.
  db_->database().Read([&](srv::Connection& c) {
    for (const srv::SqlRow& row : c.Run(secrets, {}))
      for (const srv::SqlValue& v : row) {
        EXPECT_EQ(srv::AsText(v).size(), 64u);
        EXPECT_EQ(srv::AsText(v).find(token), std::string::npos);
        EXPECT_EQ(srv::AsText(v).find("test-device"), std::string::npos);
      }
  });
}

TEST_P(Api, SweepsDropOnlyExpiredSessionsAndCodes) {
  const std::string early = TokenFor(1);
  ASSERT_EQ(Post("/v1/me/link-code", Json::object(), early).status, 200);
  // More expired sessions than one sweep statement takes, to need several.
  static const srv::Statement addSession{
      "INSERT INTO sessions (token_hash, account_id, expires_ms) SELECT $1, account_id, $2 FROM sessions "
      "LIMIT 1"};
  // The copies get the current time as their expiry, so they are due for sweeping from the start.
  // Their hashes differ by number, and LIMIT 1 makes each statement add one row, however many
  // sessions there are by then.
  db_->database().Write([&](srv::Connection& c) {
    for (size_t i = 0; i < srv::Store::kSweepBatch + 500; ++i)
      c.Run(addSession, {"old-" + std::to_string(i), nowMs_.load()});
  });
  // Stops one second short of the first session's end, so the second device signs in and gets its
  // code just before the last second passes. After that second the first session has expired,
  // while the second session and its code are still fresh.
  nowMs_ += srv::Store::kSessionLifeMs - 1000;
  const std::string late = TokenFor(2);
  const std::string code = Post("/v1/me/link-code", Json::object(), late).json["code"];
  nowMs_ += 1000;

  static const srv::Statement left{
      "SELECT (SELECT COUNT(*) FROM sessions), (SELECT COUNT(*) FROM link_codes)"};
  auto counts = [&] {
    std::pair<int64_t, int64_t> n;
    db_->database().Read([&](srv::Connection& c) {
      const srv::SqlRow row = c.One(left, {}).value();
      n = {srv::AsInt(row[0]), srv::AsInt(row[1])};
    });
    return n;
  };
  // The copies number kSweepBatch + 500, and the two sign-ins bring the sessions to kSweepBatch +
  // 502. Each account also made one code.
  EXPECT_EQ(counts(), (std::pair<int64_t, int64_t>{int64_t(srv::Store::kSweepBatch) + 502, 2}));
  EXPECT_EQ(db_->SweepExpired(nowMs_),
            srv::Store::kSweepBatch + 502);  // the first sign-in, the copies, a code
  EXPECT_EQ(counts(), (std::pair<int64_t, int64_t>{1, 1}));
  EXPECT_EQ(db_->SweepExpired(nowMs_), 0u);
  EXPECT_EQ(Get("/v1/me", early).status, 401);
  EXPECT_EQ(Get("/v1/me", late).status, 200);
  // The code that outlived the sweep must still work, so a third device can join the second
  // account with it.
  EXPECT_EQ(SignIn(3, {{"link_code", code}}).json["account"], Get("/v1/me", late).json["account"]);
}

TEST_P(Api, ANewDeviceSigningInOnManyConnectionsAtOnceGetsOneAccount) {
  for (int device = 0; device < 5; ++device) {
    std::vector<std::future<Reply>> replies;
    // Six sign-ins for the same device run at once. The lambdas hold device by reference, which
    // works because each future is read before the outer loop moves on.
    for (int i = 0; i < 6; ++i)
      replies.push_back(std::async(std::launch::async, [&] { return SignIn(device); }));
    // A set keeps equal ids once, so one entry means all six replies named the same account. A
    // reply without an account would add an empty id and fail the count.
    std::set<std::string> accounts;
    for (auto& r : replies) {
      Reply reply = r.get();
      EXPECT_EQ(reply.status, 200) << reply.body;
      accounts.insert(reply.json.value("account", ""));
    }
    EXPECT_EQ(accounts.size(), 1u) << "device " << device;
  }
  // The accounts made for a device another request had just given one are not left behind.
  static const srv::Statement count{"SELECT COUNT(*) FROM accounts"};
  db_->database().Read([&](srv::Connection& c) { EXPECT_EQ(srv::AsInt(c.One(count, {}).value()[0]), 5); });
}

TEST_P(Api, SessionRefusesBadDevices) {
  // The numeric device has 17 digits, so it is refused for its type and not for being short. The
  // last two bodies are an array where an object is needed and text that does not parse.
  for (const char* body : {R"({})", R"({"device":"short"})", R"({"device":12345678901234567})",
                           R"({"device":"has spaces in it ok"})", R"([])", R"(not json)"}) {
    Reply r = Call("POST", "/v1/session", "", body);
    EXPECT_EQ(r.status, 400) << body;
    EXPECT_TRUE(r.json["error"].is_string() && r.json["message"].is_string()) << r.body;
  }
}

TEST_P(Api, NamesAreUniqueWithoutCase) {
  const std::string a = TokenFor(1), b = TokenFor(2);
  EXPECT_EQ(Put("/v1/me/name", {{"name", "Ann Lee"}}, a).json["name"], "Ann Lee");
  EXPECT_EQ(Get("/v1/me", a).json["name"], "Ann Lee");
  // Differs from the stored name only in case, so it counts as the same name and stays with the
  // first account.
  Reply taken = Put("/v1/me/name", {{"name", "ann lee"}}, b);
  EXPECT_EQ(taken.status, 409);
  EXPECT_EQ(taken.json["error"], "name_taken");
  EXPECT_EQ(Put("/v1/me/name", {{"name", "ANN LEE"}}, a).status, 200);  // one's own name in another case
  // In turn: empty, a control character, 21 characters, a leading space, a number and null. They
  // are sent by the account that has no name yet, and the answer must be bad_name, not name_taken.
  for (const Json& bad :
       {Json(""), Json("x\ty"), Json(std::string(21, 'a')), Json(" Ann"), Json(5), Json(nullptr)}) {
    Reply r = Put("/v1/me/name", {{"name", bad}}, b);
    EXPECT_EQ(r.status, 400) << bad;
    EXPECT_EQ(r.json["error"], "bad_name");
  }
  // A later sign-in returns the name in the case last written, not as first chosen.
  EXPECT_EQ(SignIn(1).json["name"], "ANN LEE");
}

TEST_P(Api, LinkCodesMoveAnAccountOnceWithinTenMinutes) {
  const std::string browser = TokenFor(1);
  const std::string account = Get("/v1/me", browser).json["account"];
  Reply code = Post("/v1/me/link-code", Json::object(), browser);
  ASSERT_EQ(code.status, 200);
  EXPECT_EQ(code.json["expires_in"], 600);
  const std::string c = code.json["code"];
  EXPECT_TRUE(srv::IsLinkCode(c)) << c;

  // The second device had no account before; the code attaches it to the browser's account in
  // place of a new one.
  Reply desktop = SignIn(2, {{"link_code", c}});
  ASSERT_EQ(desktop.status, 200) << desktop.body;
  EXPECT_EQ(desktop.json["account"], account);
  EXPECT_EQ(SignIn(2).json["account"], account);  // the device stays with the account
  Reply reused = SignIn(3, {{"link_code", c}});
  EXPECT_EQ(reused.status, 404);
  EXPECT_EQ(reused.json["error"], "link_code");

  const std::string late = Post("/v1/me/link-code", Json::object(), browser).json["code"];
  // Exactly the code's lifetime passes, and the code must already be dead at that point, as with
  // sessions.
  nowMs_ += srv::Store::kLinkCodeLifeMs;
  EXPECT_EQ(SignIn(4, {{"link_code", late}}).status, 404);
  // A string that matches no live code answers 404 whatever it looks like, while a value that is
  // not a string is a bad request and answers 400.
  for (const Json& bad : {Json("ABCDEFGI"), Json("22222222"), Json("")})
    EXPECT_EQ(SignIn(5, {{"link_code", bad}}).status, 404) << bad;
  EXPECT_EQ(SignIn(5, {{"link_code", 7}}).status, 400);
}

TEST_P(Api, SavedGamesKeepVersionsAndAnswerConflictsWithTheStoredCopy) {
  const std::string t = TokenFor(1), other = TokenFor(2);
  EXPECT_EQ(Get("/v1/saves/slot", t).json["error"], "no_save");
  // A write names the version it was based on. 0 means that nothing is stored yet, and the answer
  // gives the new version, one higher.
  EXPECT_EQ(Put("/v1/saves/slot", {{"version", 0}, {"data", "AAEC"}, {"modified_ms", 10}}, t).json["version"],
            1);
  EXPECT_EQ(Put("/v1/saves/slot", {{"version", 1}, {"data", "AwQF"}, {"modified_ms", 20}}, t).json["version"],
            2);
  // A second device still holding version 1 is told what is there, and nothing is overwritten.
  Reply conflict = Put("/v1/saves/slot", {{"version", 1}, {"data", "Zm9v"}, {"modified_ms", 30}}, t);
  EXPECT_EQ(conflict.status, 409);
  EXPECT_EQ(conflict.json["error"], "conflict");
  EXPECT_EQ(conflict.json["stored"], (Json{{"version", 2}, {"data", "AwQF"}, {"modified_ms", 20}}));
  // The version must match exactly. With 2 stored, both 0, which claims there is no save, and 7,
  // which is ahead of it, are refused like the stale 1 above.
  EXPECT_EQ(Put("/v1/saves/slot", {{"version", 0}, {"data", "Zm9v"}, {"modified_ms", 30}}, t).status, 409);
  EXPECT_EQ(Put("/v1/saves/slot", {{"version", 7}, {"data", "Zm9v"}, {"modified_ms", 30}}, t).status, 409);
  // After three refused writes the stored copy must still be the second one, with its data and
  // time untouched.
  Reply got = Get("/v1/saves/slot", t);
  EXPECT_EQ(got.json, (Json{{"name", "slot"}, {"version", 2}, {"data", "AwQF"}, {"modified_ms", 20}}));
  EXPECT_EQ(Get("/v1/saves/slot", other).status, 404);  // saves are the account's own

  // A write naming a version nobody has stored.
  Reply ghost = Put("/v1/saves/new", {{"version", 3}, {"data", "Zm9v"}, {"modified_ms", 1}}, t);
  EXPECT_EQ(ghost.status, 409);
  // Version 0 in the stored part tells the client that there is nothing under this name, so its
  // next write must name 0.
  EXPECT_EQ(ghost.json["stored"]["version"], 0);
}

TEST_P(Api, SavedGameWritesAreChecked) {
  const std::string t = TokenFor(1);
  // Exactly the limit in raw bytes. The limit applies to the decoded data, since the base64 text
  // sent below is about a third longer and is still accepted.
  const std::string exact(srv::Api::kSavePayloadLimit, 'x');
  // Standard base64 with padding, written out here so that the test controls the size of the
  // payload to the byte.
  auto b64 = [](const std::string& raw) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Three bytes make 24 bits and so four characters: the bytes 0, 1, 2 give the values 0, 0, 4,
    // 2, which is "AAEC". Comparing i + 2 with the size avoids size - 2, which would wrap around
    // for inputs shorter than two bytes.
    for (; i + 2 < raw.size(); i += 3) {
      // Each byte becomes unsigned before it is shifted, because a negative char would otherwise
      // spread its sign over the higher bits.
      const unsigned v =
          unsigned(uint8_t(raw[i])) << 16 | unsigned(uint8_t(raw[i + 1])) << 8 | uint8_t(raw[i + 2]);
      out += {a[v >> 18], a[(v >> 12) & 63], a[(v >> 6) & 63], a[v & 63]};
    }
    // One byte is left over: its upper six bits, then its lower two moved up by four. A lone 'x'
    // (120) gives 30 and 0, so "eA==".
    if (raw.size() - i == 1) out += {a[uint8_t(raw[i]) >> 2], a[(uint8_t(raw[i]) & 3) << 4], '=', '='};
    // Two bytes are left over, 16 bits for three characters. "xx" gives 30, 7 and 32, so "eHg=".
    if (raw.size() - i == 2) {
      const unsigned v = unsigned(uint8_t(raw[i])) << 8 | uint8_t(raw[i + 1]);
      out += {a[v >> 10], a[(v >> 4) & 63], a[(v & 15) << 2], '='};
    }
    return out;
  };
  EXPECT_EQ(Put("/v1/saves/big", {{"version", 0}, {"data", b64(exact)}, {"modified_ms", 1}}, t).status, 200);
  EXPECT_TRUE(Get("/v1/saves/big", t).json["data"] == b64(exact));
  Reply over = Put("/v1/saves/big2", {{"version", 0}, {"data", b64(exact + "yyyy")}, {"modified_ms", 1}}, t);
  EXPECT_EQ(over.status, 413);
  // 400 * 1024 characters decode to 307200 bytes. The size has to be reported as too_large,
  // whichever check meets it first.
  Reply huge =
      Put("/v1/saves/big3", {{"version", 0}, {"data", std::string(400 * 1024, 'A')}, {"modified_ms", 1}}, t);
  EXPECT_EQ(huge.status, 413);
  EXPECT_EQ(huge.json["error"], "too_large");

  // Each body has one field wrong or missing and the others valid, so the error code shows which
  // check refused it.
  struct Case {
    Json body;
    const char* error;
  } cases[] = {
      {{{"version", 0}, {"data", "not base64!"}, {"modified_ms", 1}}, "bad_data"},
      {{{"version", 0}, {"data", 5}, {"modified_ms", 1}}, "bad_data"},
      {{{"version", -1}, {"data", "AAAA"}, {"modified_ms", 1}}, "bad_version"},
      {{{"version", 1.5}, {"data", "AAAA"}, {"modified_ms", 1}}, "bad_version"},
      {{{"version", "1"}, {"data", "AAAA"}, {"modified_ms", 1}}, "bad_version"},
      {{{"data", "AAAA"}, {"modified_ms", 1}}, "bad_version"},
      {{{"version", 0}, {"data", "AAAA"}}, "bad_modified_ms"},
      {{{"version", 0}, {"data", "AAAA"}, {"modified_ms", -5}}, "bad_modified_ms"},
  };
  for (const Case& c : cases) {
    Reply r = Put("/v1/saves/x", c.body, t);
    EXPECT_EQ(r.status, 400) << c.body;
    EXPECT_EQ(r.json["error"], c.error) << c.body;
  }
  // These names hold a slash, encoded or plain, or are empty. The test asks only that they do not
  // succeed, and leaves the exact status open.
  for (const char* path : {"/v1/saves/a%2Fb", "/v1/saves/", "/v1/saves/a.b/c"})
    EXPECT_NE(Get(path, t).status, 200);
  EXPECT_EQ(Get("/v1/saves/" + std::string(65, 'a'), t).json["error"], "bad_name");
}

TEST_P(Api, AchievementsKeepTheFirstUnlockTime) {
  const std::string t = TokenFor(1);
  EXPECT_EQ(Get("/v1/achievements", t).json["achievements"], Json::array());
  Reply first = Post("/v1/achievements/CgkIzO2kuZ4bEAIQAQ", Json::object(), t);
  EXPECT_EQ(first.json, (Json{{"id", "CgkIzO2kuZ4bEAIQAQ"}, {"unlocked_ms", nowMs_.load()}}));
  // Copied into a plain integer, so moving the clock below does not change the expected time.
  const int64_t firstAt = nowMs_;
  nowMs_ += 5000;
  // Unlocking again five seconds later answers with the first time. The other id is unlocked for
  // the first time after the move, hence firstAt + 5000 in the list.
  EXPECT_EQ(Post("/v1/achievements/CgkIzO2kuZ4bEAIQAQ", Json::object(), t).json["unlocked_ms"], firstAt);
  Post("/v1/achievements/CgkIzO2kuZ4bEAIQAg", Json::object(), t);
  EXPECT_EQ(Get("/v1/achievements", t).json["achievements"],
            (Json::array({{{"id", "CgkIzO2kuZ4bEAIQAQ"}, {"unlocked_ms", firstAt}},
                          {{"id", "CgkIzO2kuZ4bEAIQAg"}, {"unlocked_ms", firstAt + 5000}}})));
  EXPECT_EQ(Get("/v1/achievements", TokenFor(2)).json["achievements"], Json::array());
  EXPECT_EQ(Post("/v1/achievements/bad!id", Json::object(), t).status, 400);
}

TEST_P(Api, ScoresKeepTheBestAndTiesGoToWhoReachedThemFirst) {
  std::vector<std::string> tokens;
  for (int i = 0; i < 4; ++i) {
    tokens.push_back(TokenFor(i));
    Put("/v1/me/name", {{"name", "P" + std::to_string(i)}}, tokens.back());
  }
  auto post = [&](int who, int score) {
    // The clock moves before each post, so no two scores are reached in the same millisecond and
    // ties have a definite order.
    nowMs_ += 10;
    return Post("/v1/leaderboards/CgkIzO2kuZ4bEAIQHA/scores", {{"score", score}}, tokens[size_t(who)]);
  };
  EXPECT_EQ(post(0, 500).json, (Json{{"best", 500}, {"rank", 1}, {"verified", false}}));
  EXPECT_EQ(post(1, 700).json, (Json{{"best", 700}, {"rank", 1}, {"verified", false}}));
  EXPECT_EQ(post(2, 500).json,
            (Json{{"best", 500}, {"rank", 3}, {"verified", false}}));  // tied with P0, reached later
  EXPECT_EQ(post(0, 400).json,
            (Json{{"best", 500}, {"rank", 2}, {"verified", false}}));  // a lower score changes nothing
  // Posting the same score again must not renew the time it was reached. If it did, P0 would drop
  // behind P2 and come back with rank 3.
  EXPECT_EQ(post(0, 500).json,
            (Json{{"best", 500}, {"rank", 2}, {"verified", false}}));  // nor does the same score again
  EXPECT_EQ(post(3, 0).json, (Json{{"best", 0}, {"rank", 4}, {"verified", false}}));

  Reply top = Get("/v1/leaderboards/CgkIzO2kuZ4bEAIQHA/top?limit=3", tokens[3]);
  ASSERT_EQ(top.status, 200);
  std::vector<std::pair<std::string, int>> seen;
  for (const Json& e : top.json["entries"]) seen.emplace_back(e["name"], e["score"]);
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"P1", 700}, {"P0", 500}, {"P2", 500}}));
  // The asker's rank is given even when it lies outside the page: P3 is fourth while the page
  // holds three entries.
  EXPECT_EQ(top.json["me"], 4);
  EXPECT_EQ(top.json["entries"][0]["verified"], false);
  EXPECT_EQ(top.json["entries"][0]["account"], Get("/v1/me", tokens[1]).json["account"]);
  EXPECT_EQ(Get("/v1/leaderboards/CgkIzO2kuZ4bEAIQHA/top", tokens[0]).json["entries"].size(), 4u);
  // A board without scores is not an error: it answers an empty list and a null rank, for both
  // kinds of page.
  EXPECT_EQ(Get("/v1/leaderboards/other/top", tokens[0]).json,
            (Json{{"entries", Json::array()}, {"me", nullptr}}));
  EXPECT_EQ(Get("/v1/leaderboards/other/around", tokens[0]).json,
            (Json{{"entries", Json::array()}, {"me", nullptr}}));

  // P0 is second, so a radius of 1 covers ranks 1 to 3, with the asker in the middle. A radius of
  // 0 leaves only the asker's own entry.
  Reply around = Get("/v1/leaderboards/CgkIzO2kuZ4bEAIQHA/around?radius=1", tokens[0]);
  std::vector<int> ranks;
  for (const Json& e : around.json["entries"]) ranks.push_back(e["rank"]);
  EXPECT_EQ(ranks, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(around.json["entries"][1]["name"], "P0");
  EXPECT_EQ(Get("/v1/leaderboards/CgkIzO2kuZ4bEAIQHA/around?radius=0", tokens[0]).json["entries"].size(), 1u);

  // Values just outside the range are refused, not clamped. A limit of 0 is an error, whereas a
  // radius of 0 was accepted above.
  for (const char* q :
       {"top?limit=0", "top?limit=101", "top?limit=x", "around?radius=51", "around?radius=-1"})
    EXPECT_EQ(Get(std::string("/v1/leaderboards/CgkIzO2kuZ4bEAIQHA/") + q, tokens[0]).status, 400) << q;
  // One above ten million is refused, and the line below shows that ten million itself is allowed.
  // Fractions, strings and null are refused rather than converted.
  for (const Json& bad : {Json(-1), Json(10'000'001), Json(1.5), Json("5"), Json(nullptr)})
    EXPECT_EQ(Post("/v1/leaderboards/b/scores", {{"score", bad}}, tokens[0]).json["error"], "bad_score")
        << bad;
  EXPECT_EQ(Post("/v1/leaderboards/b/scores", {{"score", 10'000'000}}, tokens[0]).status, 200);
}

// Ranks from the count table against a plain sort, over scores picked to sit on each range's edges.
TEST_P(Api, RanksMatchAFullSortAcrossRangeEdges) {
  srv::Store& store = *db_;
  // A fixed seed makes each run post the same scores. The numbers are reduced with % because the
  // standard fixes the generator's output but not that of its distributions.
  std::mt19937 rng(7);
  // The values lie on and around 64, 64 squared (4096) and 64 cubed (262144), along with the
  // lowest and highest scores allowed.
  const std::vector<int64_t> edges = {0,    1,      63,     64,     65,        4095,      4096,
                                      4097, 262143, 262144, 262145, 9'999'999, 10'000'000};
  // A best of -1 marks a player who has not posted. It is below 0, the lowest real score, so a
  // first post of 0 still counts as an improvement.
  struct Player {
    int64_t account, best = -1, reached = 0;
  };
  std::vector<Player> players;
  for (int i = 0; i < 60; ++i)
    players.push_back({store.SignIn("rank-device-" + std::to_string(100000 + i), {}, 1)->account.id});
  int64_t now = 1000;
  // The rank is one more than the number of players ahead. Ahead means a higher best, or the same
  // best reached earlier, or the same best and time with a lower account id. That last rule leaves
  // no two players sharing a rank.
  auto truth = [&](const Player& p) {
    int64_t rank = 1;
    for (const Player& q : players)
      if (q.best > p.best ||
          (q.best == p.best && (q.reached < p.reached || (q.reached == p.reached && q.account < p.account))))
        if (q.best >= 0) ++rank;
    return rank;
  };
  for (int round = 0; round < 300; ++round) {
    Player& p = players[rng() % players.size()];
    // About a third of the scores are spread over the whole range, and the rest come from the edge
    // list, so ties between players are frequent.
    const int64_t score = rng() % 3 == 0 ? int64_t(rng() % 10'000'001) : edges[rng() % edges.size()];
    now += rng() % 2;  // some reached in the same millisecond
    auto r = store.PostScore(p.account, "edges", score, false, now);
    // Follows the rule the store must keep: only a strictly higher score changes the best and the
    // time it was reached.
    if (score > p.best) {
      p.best = score;
      p.reached = now;
    }
    ASSERT_EQ(r.best, p.best);
    ASSERT_EQ(r.rank, truth(p)) << "round " << round << " score " << score;
  }
  std::vector<Player> sorted;
  // A player the random picks never chose has no entry on the board, so it is left out of the
  // expected order too.
  for (const Player& p : players)
    if (p.best >= 0) sorted.push_back(p);
  std::sort(sorted.begin(), sorted.end(),
            [&](const Player& a, const Player& b) { return truth(a) < truth(b); });
  for (size_t i = 0; i < sorted.size(); i += 7) {
    srv::BoardPage page = store.Around("edges", 3, sorted[i].account);
    ASSERT_EQ(page.me, int64_t(i + 1));
    // The expected window is three places either side, cut off at the ends. For i = 0 it is the
    // first four entries; for i = 7 it is indexes 4 to 10, seven entries, if the board is that
    // long.
    const size_t from = i >= 3 ? i - 3 : 0, to = std::min(sorted.size(), i + 4);
    ASSERT_EQ(page.entries.size(), to - from);
    for (size_t k = 0; k < page.entries.size(); ++k) {
      EXPECT_EQ(page.entries[k].rank, int64_t(from + k + 1));
      EXPECT_EQ(page.entries[k].score, sorted[from + k].best);
    }
  }
  // At most 60 players are on the board, so a limit of 100 returns it whole and the entire order
  // can be compared.
  srv::BoardPage top = store.Top("edges", 100, sorted[0].account);
  ASSERT_EQ(top.entries.size(), sorted.size());
  for (size_t k = 0; k < sorted.size(); ++k) EXPECT_EQ(top.entries[k].score, sorted[k].best);
}

TEST_P(Api, AScoreVerifierDecidesRefusedAndVerified) {
  // The verifier answers at once by calling done before it returns. A claim without a replay keeps
  // the default verdict, which the posts below show is accepted but not verified.
  api_->SetScoreVerifier([](const srv::ScoreClaim& c, std::function<void(srv::ScoreCheck)> done) {
    srv::ScoreCheck check;
    if (c.body.contains("replay"))
      check.verdict = c.body["replay"] == "good" ? srv::ScoreVerdict::Verified : srv::ScoreVerdict::Refused;
    done(check);
  });
  const std::string t = TokenFor(1);
  Reply refused = Post("/v1/leaderboards/b/scores", {{"score", 900}, {"replay", "bad"}}, t);
  EXPECT_EQ(refused.status, 422);
  EXPECT_EQ(refused.json["error"], "replay_refused");
  EXPECT_EQ(Get("/v1/leaderboards/b/top", t).json["entries"], Json::array());  // nothing was kept
  EXPECT_EQ(Post("/v1/leaderboards/b/scores", {{"score", 900}, {"replay", "good"}}, t).json["verified"],
            true);
  EXPECT_EQ(Get("/v1/leaderboards/b/top", t).json["entries"][0]["verified"], true);
  // 950 beats the verified 900 and carries no replay. The mark belongs to the score being shown,
  // so it goes away with the old best.
  EXPECT_EQ(Post("/v1/leaderboards/b/scores", {{"score", 950}}, t).json["verified"], false);
  EXPECT_EQ(Get("/v1/leaderboards/b/top", t).json["entries"][0]["verified"], false);  // the new best is not
}

// A verdict that takes its time holds no serving thread: with one thread, other requests are answered
// while a score waits, and the score's answer comes once the verdict does.
TEST_P(Api, AScoreWaitingForItsVerdictHoldsNoThread) {
  // The fixture's server is replaced by one with a single serving thread, so a post that held that
  // thread would block the other requests. Port 0 lets the system choose a free port, and Start
  // returns the one chosen.
  srv::HttpServer::Config one;
  one.port = 0;
  one.threads = 1;
  server_.reset();
  server_ = std::make_unique<srv::HttpServer>(one, *api_, log_);
  port_ = server_->Start();
  // Holds back the verdict until the test sets it. A shared future can be copied, so each verdict
  // thread waits on its own copy.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::vector<std::thread> verdicts;
  std::mutex m;
  api_->SetScoreVerifier([&](const srv::ScoreClaim&, std::function<void(srv::ScoreCheck)> done) {
    // The verifier is called on the server's side while the test thread looks at the same vector,
    // so both take the lock.
    std::lock_guard<std::mutex> lock(m);
    // done is captured by value because it is called after the verifier has returned.
    verdicts.emplace_back([released, done] {
      released.wait();
      srv::ScoreCheck check;
      check.verdict = srv::ScoreVerdict::Verified;
      done(check);
    });
  });
  const std::string t = TokenFor(1);
  std::future<Reply> posted = std::async(std::launch::async, [&] {
    return Post("/v1/leaderboards/b/scores", {{"score", 70}}, t);
  });
  // Waits at most 1000 * 10 ms, about ten seconds, and takes the lock only for the look, so the
  // verifier can get in between.
  for (int i = 0; i < 1000; ++i) {  // until the post is with its verifier
    {
      std::lock_guard<std::mutex> lock(m);
      if (!verdicts.empty()) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // From here until the release the checks must not end the test early: the destructor of posted
  // waits for its request, which is itself waiting for the verdict.
  EXPECT_EQ(Get("/healthz").status, 200);
  EXPECT_EQ(Get("/v1/leaderboards/b/top", t).json["entries"], Json::array());
  // A wait of zero only asks whether the answer is there; timeout means that the post is still
  // pending.
  EXPECT_EQ(posted.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  release.set_value();
  EXPECT_EQ(posted.get().json, (Json{{"best", 70}, {"rank", 1}, {"verified", true}}));
  std::lock_guard<std::mutex> lock(m);
  // A std::thread that is still joinable when destroyed ends the program, so each one is joined
  // before the vector goes.
  for (std::thread& v : verdicts) v.join();
}

TEST_P(Api, AnalyticsBatchesAreStoredOnceAndExported) {
  const std::string batch =
      R"({"batch":[{"event":"run_end","properties":{"distance":120.5},"insert_id":"L1-1"},
                                         {"event":"menu","insert_id":"L1-2"}]})";
  EXPECT_EQ(Call("POST", "/v1/analytics", "", batch).status, 401);
  EXPECT_EQ(Call("POST", "/v1/analytics", "wrong-secret-0000", batch).status, 401);
  EXPECT_EQ(Call("POST", "/v1/analytics", TokenFor(1), batch).status, 401);  // a player's token is not it
  Reply ok = Call("POST", "/v1/analytics", "analytics-secret", batch);
  EXPECT_EQ(ok.json, (Json{{"accepted", 2}}));
  // The sender is told that both events were accepted, so it can drop them, although the insert
  // ids show they are already stored. The export below finds two events, not four.
  EXPECT_EQ(Call("POST", "/v1/analytics", "analytics-secret", batch).json["accepted"], 2);  // sent again
  // In turn: an empty batch, an object in place of the list, an entry that is not an object, and
  // an entry without an event name.
  for (const char* bad : {R"({"batch":[]})", R"({"batch":{}})", R"({"batch":[5]})", R"({"batch":[{"x":1}]})"})
    EXPECT_EQ(Call("POST", "/v1/analytics", "analytics-secret", bad).status, 400) << bad;

  std::ostringstream out;
  EXPECT_EQ(db_->ExportAnalytics(out, 0), 2u);
  std::istringstream lines(out.str());
  std::string line;
  std::vector<Json> events;
  while (std::getline(lines, line)) events.push_back(Json::parse(line));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["event"]["properties"]["distance"], 120.5);
  // The outer event is the object as it was sent, and the inner one is its name field.
  EXPECT_EQ(events[1]["event"]["event"], "menu");
  std::ostringstream rest;
  // The second argument is the last id already exported. Passing the first event's id leaves one
  // event, and 0 takes them all.
  EXPECT_EQ(db_->ExportAnalytics(rest, events[0]["id"]), 1u);
}

TEST_P(Api, BadBodiesAndUnknownRoutes) {
  const std::string t = TokenFor(1);
  // The brackets balance, so this is valid JSON, and it is refused only for being nested too
  // deeply.
  const std::string deep = std::string(17, '[') + std::string(17, ']');
  EXPECT_EQ(Call("PUT", "/v1/me/name", t, R"({"name":)" + deep + "}").json["error"], "bad_json");
  EXPECT_EQ(Call("PUT", "/v1/me/name", t, "{\"name\":").json["error"], "bad_json");
  // 65 KiB of spaces would not parse either, so the 413 shows that the size is checked before the
  // content.
  EXPECT_EQ(Call("PUT", "/v1/me/name", t, std::string(65 * 1024, ' ')).status, 413);
  EXPECT_EQ(Get("/v2/nothing").status, 404);
  EXPECT_EQ(Get("/v1/saves/a/b", t).status, 404);
  // The path exists but not with this method, so the answer is 405 and not the 404 of an unknown
  // path.
  Reply wrong = Call("DELETE", "/v1/me", t);
  EXPECT_EQ(wrong.status, 405);
  EXPECT_EQ(wrong.json["error"], "method_not_allowed");
}

TEST_P(Api, RateLimitsAnswer429WithRetryAfter) {
  srv::ApiConfig limited = config_;
  limited.accountRate = 2;  // a burst of 4
  Start(limited);
  const std::string t = TokenFor(1);
  int limitedAt = -1;
  // Stops at the first refusal. With a burst of 4, the requests numbered 0 to 3 pass and the one
  // numbered 4 is held, so the sign-in made by TokenFor takes nothing from the account's share.
  for (int i = 0; i < 10 && limitedAt < 0; ++i)
    if (Get("/v1/me", t).status == 429) limitedAt = i;
  EXPECT_EQ(limitedAt, 4);
  Reply r = Get("/v1/me", t);
  EXPECT_EQ(r.status, 429);
  EXPECT_EQ(r.Header("Retry-After"), "1");
  EXPECT_EQ(Get("/v1/me", TokenFor(2)).status, 200);  // another account is not held back

  limited.accountRate = 0;
  // These requests carry no token, so they can only be counted by address: two pass and the third
  // is held.
  limited.addressRate = 1;  // a burst of 2
  Start(limited);
  EXPECT_EQ(Get("/UnixTime/tounix?date=now").status, 200);
  EXPECT_EQ(Get("/UnixTime/tounix?date=now").status, 200);
  Reply held = Get("/UnixTime/tounix?date=now");
  EXPECT_EQ(held.status, 429);
  EXPECT_EQ(held.Header("Retry-After"), "1");
  EXPECT_EQ(Get("/healthz").status, 200);  // the operator's probes are never limited
}

TEST_P(Api, CorsOnlyForTheConfiguredOrigins) {
  Reply allowed = Call("GET", "/UnixTime/tounix?date=now", "", "", {{"Origin", "https://play.example"}});
  EXPECT_EQ(allowed.Header("Access-Control-Allow-Origin"), "https://play.example");
  // The request from another origin is still served, but without the header, and it is the browser
  // that then keeps the answer from the page.
  Reply other = Call("GET", "/UnixTime/tounix?date=now", "", "", {{"Origin", "https://evil.example"}});
  EXPECT_EQ(other.status, 200);
  EXPECT_EQ(other.Header("Access-Control-Allow-Origin"), "");
  // A browser asks first before it sends an Authorization header to another origin, so the answer
  // must list that header by name. A preflight from an origin not configured gets 403.
  Reply preflight = Call("OPTIONS", "/v1/saves/slot", "", "", {{"Origin", "https://play.example"}});
  EXPECT_EQ(preflight.status, 204);
  EXPECT_NE(preflight.Header("Access-Control-Allow-Headers").find("Authorization"), std::string::npos);
  EXPECT_EQ(Call("OPTIONS", "/v1/saves/slot", "", "", {{"Origin", "https://evil.example"}}).status, 403);
}

TEST_P(Api, HealthAndMetricsByRouteTemplate) {
  EXPECT_EQ(Get("/healthz").json, (Json{{"status", "ok"}}));
  const std::string t = TokenFor(1);
  // Nothing is stored under this name, so it counts as a 404, and the metrics must show it under
  // the route's template. Labels with real names would leak them and grow without bound.
  Get("/v1/saves/secret-slot-name", t);
  Reply m = Get("/metrics");
  EXPECT_EQ(m.status, 200);
  EXPECT_NE(
      m.body.find(R"(norrik_http_requests_total{route="/v1/saves/{name}",method="GET",status="404"} 1)"),
      std::string::npos)
      << m.body;
  EXPECT_NE(m.body.find(R"(norrik_http_request_duration_seconds_count{route="/v1/session"} 1)"),
            std::string::npos);
  EXPECT_EQ(m.body.find("secret-slot-name"), std::string::npos);
}

// A client that sends "Expect: 100-continue" waits for the go-ahead before the body.
TEST_P(Api, AClientAskingToContinueIsToldToSendTheBody) {
  const std::string t = TokenFor(1);
  const std::string body = R"({"version":0,"data":"AAEC","modified_ms":1})";
  // A plain socket is used so that the test decides when the headers and the body leave.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(port_);
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  const std::string head = "PUT /v1/saves/slot HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + t +
                           "\r\nContent-Type: application/json\r\nExpect: 100-continue\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\n\r\n";
  ASSERT_EQ(send(fd, head.data(), head.size(), 0), ssize_t(head.size()));
  // Returns what a single recv delivers, or an empty string on a closed connection or an error. A
  // reply may come in pieces, so the checks look only at how it begins.
  auto readSome = [&] {
    char buf[2048];
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
  };
  // rfind with position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(readSome().rfind("HTTP/1.1 100 Continue", 0), 0u);
  ASSERT_EQ(send(fd, body.data(), body.size(), 0), ssize_t(body.size()));
  const std::string answer = readSome();
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
  close(fd);
  // Version 1 shows that the body sent after the go-ahead arrived and was stored.
  EXPECT_EQ(Get("/v1/saves/slot", t).json["version"], 1);
}

TEST_P(Api, TheLogHasALineARequestAndNoSecrets) {
  const std::string t = TokenFor(1);
  Get("/v1/saves/my-private-slot", t);
  Call("POST", "/v1/analytics", "analytics-secret", R"({"batch":[{"event":"x"}]})");
  httplib::Client c("127.0.0.1", port_);
  // Decoded, the path holds a quote, a line break and braces. Written to the log as it came, it
  // would end the line and start a forged one.
  c.Get("/v1/me%22%0A%7B%22injected%22:1%7D");
  // The line is written once the answer is sent, so it may follow the answer by a moment.
  std::string text = LogText();
  // Four requests are expected, counting the sign-in inside TokenFor. The wait gives up after 200
  // * 10 ms, about two seconds.
  for (int i = 0; i < 200 && std::count(text.begin(), text.end(), '\n') < 4; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    text = LogText();
  }
  EXPECT_EQ(text.find(t), std::string::npos);
  EXPECT_EQ(text.find("analytics-secret"), std::string::npos);
  EXPECT_EQ(text.find("my-private-slot"), std::string::npos);
  EXPECT_EQ(text.find("injected"), std::string::npos);
  std::istringstream lines(text);
  std::string line;
  // Json::parse throws on a line that is not whole JSON, so reading the log this way also checks
  // its form.
  std::vector<Json> seen;
  while (std::getline(lines, line)) seen.push_back(Json::parse(line));
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[1]["route"], "/v1/saves/{name}");
  EXPECT_EQ(seen[1]["status"], 404);
  EXPECT_EQ(seen[1]["method"], "GET");
  EXPECT_TRUE(seen[1]["duration_ms"].is_number());
  // An unknown path is logged under a fixed word, so nothing the client typed gets into the line.
  EXPECT_EQ(seen[3]["route"], "unmatched");
}

// Runs each Api test once on each of the two stores, so a difference in behaviour between them
// shows up as a failure under one name only.
INSTANTIATE_TEST_SUITE_P(Stores, Api, ::testing::Values("sqlite", "postgres"), StoreName);

}  // namespace
}  // namespace srvtest
