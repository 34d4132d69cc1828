// Scores proven by their replays: a real autoplayed run posted with its score, and the ways a replay can lie.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/io/Base64.h"
#include "replay/Replay.h"
#include "replay/VerifierPool.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/BuildPaths.h"

namespace srvtest {
namespace {

// The recording is made once and shared by the suite through bytes_, since playing the game is
// slow. Tests only read it; those that need a damaged or altered replay change a copy.
class ScoreReplays : public ServerTest {
 protected:
  // One autoplayed run of the game itself, recorded by the game as its best run.
  static void SetUpTestSuite() {
    // The process id keeps test processes running at the same time out of each other's directory.
    // Clearing it first removes what an earlier process with the same id may have left.
    const fs::path dir = fs::temp_directory_path() / ("norrik-score-replay-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const std::string command = std::string(buildpaths::NorrikBinary()) +
                                " --headless --autoplay --seconds 40 --data-dir " + dir.string() +
                                " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(dir / "best-run.nrpl", std::ios::binary);
    // Reads the raw bytes to the end of the file. If the game wrote no file the vector is empty,
    // which the last check here catches.
    bytes_ = new std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    fs::remove_all(dir);
    ASSERT_FALSE(bytes_->empty());
  }
  static void TearDownTestSuite() { delete bytes_; }
  void SetUp() override {
    ServerTest::SetUp();
    // A skip inside ServerTest::SetUp returns only from that function, so it has to be checked
    // again here before going on.
    if (IsSkipped()) return;
    StartVerifying();
  }

  // Each call decodes a fresh copy that the caller may change. A failed decode is recorded as a
  // test failure and gives a default replay, so callers need no null check.
  static replay::Replay Decoded() {
    std::string error;
    auto r = replay::Decode(*bytes_, error);
    EXPECT_TRUE(r) << error;
    return r ? *r : replay::Replay{};
  }
  static std::string Text(const std::vector<uint8_t>& b) {
    return eng::Base64Encode({(const char*)b.data(), b.size()});
  }
  // Works from the digest alone, so a replay with a changed digest gets a score that agrees with
  // it.
  static int64_t ScoreOf(const replay::Replay& r) { return replay::LeaderboardScore(r.digest); }

  static std::vector<uint8_t>* bytes_;
};
std::vector<uint8_t>* ScoreReplays::bytes_ = nullptr;

TEST_P(ScoreReplays, ARecordedRunWithItsScoreIsVerifiedAndItsReplayServed) {
  const replay::Replay run = Decoded();
  const int64_t score = ScoreOf(run);
  // Stops here if the autoplayed run ended almost at once and has too little distance to prove
  // anything.
  ASSERT_GT(score, 50);
  const std::string t = TokenFor(1), other = TokenFor(2);
  const std::string account = SignIn(1).json["account"];
  // First without its replay (an older client): kept, not verified.
  Reply plain = Post("/v1/leaderboards/b/scores", {{"score", score}}, t);
  EXPECT_EQ(plain.json,
            (Json{{"best", score}, {"rank", 1}, {"verified", false}, {"unverified", "no_replay"}}));
  EXPECT_EQ(Get("/v1/leaderboards/b/replays/" + account, other).status, 404);

  // The same score again, now with proof. The best and rank stay as they were but verified turns
  // true, so an equal score must not be dropped as no improvement.
  Reply proven = Post("/v1/leaderboards/b/scores", {{"score", score}, {"replay", Text(*bytes_)}}, t);
  EXPECT_EQ(proven.json, (Json{{"best", score}, {"rank", 1}, {"verified", true}})) << proven.body;
  EXPECT_EQ(Get("/v1/leaderboards/b/top", other).json["entries"][0]["verified"], true);
  EXPECT_EQ(Get("/v1/leaderboards/b/around", t).json["entries"][0]["verified"], true);

  Reply served = Get("/v1/leaderboards/b/replays/" + account, other);
  ASSERT_EQ(served.status, 200) << served.body;
  EXPECT_EQ(served.json["replay"], Text(*bytes_));
  EXPECT_EQ(served.json["score"], score);
  EXPECT_EQ(served.json["account"], account);
  // A replay belongs to one leaderboard: the same account has none on this one.
  EXPECT_EQ(Get("/v1/leaderboards/other/replays/" + account, other).json["error"], "no_replay");
  EXPECT_EQ(Get("/v1/leaderboards/b/replays/nobody", other).status, 404);
  EXPECT_EQ(Get("/v1/leaderboards/b/replays/" + account).status, 401);
}

TEST_P(ScoreReplays, ALyingOrDamagedReplayIsRefusedAndNothingKept) {
  const replay::Replay run = Decoded();
  const int64_t score = ScoreOf(run);
  auto encoded = [](replay::Replay r) { return replay::Encode(r); };
  replay::Replay farther = run;  // the digest and score raised together: only playing it shows the lie
  farther.digest.distance += 250;
  replay::Replay endless = run;
  // Encoded afresh, so the file is well formed and its checksum right; only the claimed length is
  // absurd.
  endless.steps = 10'000'000;
  // The run without its inputs, then claiming a billion of them in the place of its count (checksum made good).
  replay::Replay bare = run;
  // With no inputs their count is a single zero byte, which can then be found by measuring back
  // from the end.
  bare.inputs.clear();
  std::vector<uint8_t> billion = encoded(bare);
  // Seven bits fit in each byte, so 127 takes one byte and 300 takes two. It stops at four, enough
  // for values below 2^28.
  auto varintSize = [](uint32_t v) { return v < 128 ? 1 : v < (1 << 14) ? 2 : v < (1 << 21) ? 3 : 4; };
  // The bytes that follow the count. With gems 5, coins 300, heartsUsed 0 and deaths 1 it is 4 + 1
  // + 2 + 1 + 1 + 8 + 4 = 21, which puts the count 22 bytes from the end. A change to the encoded
  // layout must be made here too; the check for a zero byte below helps to catch a miss.
  const size_t tail = 4 + varintSize(run.digest.gems) + varintSize(run.digest.coins) +
                      varintSize(run.digest.heartsUsed) + varintSize(run.digest.deaths) + 8 + 4;
  const size_t count = billion.size() - tail - 1;
  EXPECT_EQ(billion[count], 0);
  billion.erase(billion.begin() + long(count));
  // Low seven bits come first: 2,560 + 1,753,088 + 192,937,984 + 805,306,368 = 1,000,000,000.
  billion.insert(billion.begin() + long(count), {0x80, 0x94, 0xEB, 0xDC, 0x03});
  // The old checksum is cut off and a new one computed over the changed bytes, then added lowest
  // byte first. Otherwise the file would be refused for its checksum and the count would never be
  // tested.
  billion.resize(billion.size() - 4);
  const uint32_t crc = replay::Crc32(billion.data(), billion.size());
  for (int i = 0; i < 4; ++i) billion.push_back(uint8_t(crc >> (8 * i)));
  std::vector<uint8_t> flipped = *bytes_;
  // Flips one bit and leaves the checksum as it was, so the mismatch is what must be reported.
  flipped[flipped.size() / 2] ^= 0x10;
  const std::vector<uint8_t> truncated(bytes_->begin(), bytes_->begin() + long(bytes_->size() / 2));
  // Text that cannot be read as base64 gets 400; bytes that were read but do not prove the score
  // get 422. The client sees only the code, while the exact reason goes to the log.
  struct Case {
    const char* what;
    Json replay;
    int64_t score;
    int status;
    const char* code;
    const char* logged;  // in the log line's reason
  } cases[] = {
      {"a higher score", Text(*bytes_), score + 40, 422, "replay_refused", "is not the replay's distance"},
      {"a forged digest", Text(encoded(farther)), ScoreOf(farther), 422, "replay_refused", "does not reach"},
      {"a flipped byte", Text(flipped), score, 422, "replay_refused", "checksum"},
      {"a truncated file", Text(truncated), score, 422, "replay_refused", ""},
      {"ten million steps", Text(encoded(endless)), score, 422, "replay_refused", ""},
      {"a billion inputs", Text(billion), score, 422, "replay_refused", "input"},
      {"no file at all", Text({}), score, 422, "replay_refused", ""},
      {"not base64", "NRPL!!", score, 400, "bad_replay", ""},
      {"not text", 12345, score, 400, "bad_replay", ""},
  };
  const std::string t = TokenFor(1);
  for (const Case& c : cases) {
    Reply r = Post("/v1/leaderboards/b/scores", {{"score", c.score}, {"replay", c.replay}}, t);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    EXPECT_EQ(r.json["error"], c.code) << c.what;
    const std::string log = LogText();
    // The log grows with each case, so the last '{' finds the newest entry. This holds only while
    // an entry has no nested object.
    const std::string last = log.substr(log.rfind('{'));
    EXPECT_NE(last.find("\"reason\":"), std::string::npos) << c.what << ": " << last;
    EXPECT_NE(last.find(c.logged), std::string::npos) << c.what << ": " << last;
  }
  // Checked once after all the cases: if any had stored its score, the board would not be empty.
  EXPECT_EQ(Get("/v1/leaderboards/b/top", t).json["entries"], Json::array());
}

TEST_P(ScoreReplays, AReplayOfOtherRulesIsKeptUnverified) {
  replay::Replay later = Decoded();
  // The file is valid but names rules one version ahead of this build's, so playing it here could
  // prove nothing either way. The score is kept without proof, and the replay is not served.
  later.rulesVersion = replay::kRulesVersion + 1;
  const std::string t = TokenFor(1);
  Reply r = Post("/v1/leaderboards/b/scores",
                 {{"score", ScoreOf(later)}, {"replay", Text(replay::Encode(later))}}, t);
  EXPECT_EQ(r.json["verified"], false) << r.body;
  EXPECT_EQ(r.json["unverified"], "other_rules");
  EXPECT_EQ(Get("/v1/leaderboards/b/top", t).json["entries"][0]["verified"], false);
  EXPECT_EQ(Get("/v1/leaderboards/b/replays/" + SignIn(1).json["account"].get<std::string>(), t).status, 404);
}

TEST_P(ScoreReplays, ScoresWithoutAReplayAsConfigured) {
  // Each round sets up verifying again with its own configuration and posts from a different
  // account, so the first round's score cannot affect the second.
  for (const bool require : {false, true}) {
    srv::ScoreReplayVerifier::Config c;
    c.requireReplay = require;
    StartVerifying(c);
    Reply r = Post("/v1/leaderboards/plain/scores", {{"score", 10}}, TokenFor(require ? 2 : 1));
    EXPECT_EQ(r.status, require ? 422 : 200) << r.body;
    EXPECT_EQ(r.json.value("error", ""), require ? "replay_required" : "");
  }
}

TEST_P(ScoreReplays, WithEveryVerifierBusyAPostIsAskedToComeBack) {
  srv::ScoreReplayVerifier::Config none;
  none.maxQueued = 0;  // no room at all: every replay finds the queue full
  StartVerifying(none);
  const std::string t = TokenFor(1);
  // The replay is a good one, so the refusal is about load alone. It is a 429 with Retry-After,
  // unlike the 422 for a bad replay, and the client can post the same thing again.
  Reply r = Post("/v1/leaderboards/b/scores", {{"score", ScoreOf(Decoded())}, {"replay", Text(*bytes_)}}, t);
  EXPECT_EQ(r.status, 429) << r.body;
  EXPECT_EQ(r.json["error"], "verifier_busy");
  EXPECT_EQ(r.Header("Retry-After"), "1");
  // A busy verifier must not let the score in unverified.
  EXPECT_EQ(Get("/v1/leaderboards/b/top", t).json["entries"], Json::array());
}

INSTANTIATE_TEST_SUITE_P(Stores, ScoreReplays, ::testing::Values("sqlite", "postgres"), StoreName);

}  // namespace
}  // namespace srvtest
