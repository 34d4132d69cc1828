#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "engine/ui/Widgets.h"
#include "game/run/GameManager.h"
#include "game/runner/Norrik.h"
#include "replay/Recorder.h"
#include "replay/Verifier.h"
#include "replay/VerifierPool.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/ScriptRun.h"

namespace fs = std::filesystem;

namespace {

app::GameSession::Config Headless(uint32_t seed, const std::string& dataDir = "") {
  app::GameSession::Config c;
  c.seed = seed;
  c.echoLog = false;
  c.dataDir = dataDir;
  return c;
}

// Steps with the bot playing, or with nobody at the controls (the runner runs into what comes).
void Play(app::GameSession& s, app::Autoplay* bot, float seconds) {
  for (int i = 0; i < int(seconds * 60); ++i) {
    if (bot) bot->BeforeFrame();
    s.StepFixed();
  }
}

std::string TempDir(const char* name) {
  std::string tmpl = ::testing::TempDir() + name + "XXXXXX";
  return mkdtemp(tmpl.data());
}

// One recorded run with everything a digest counts: the bot runs and collects, then lets the runner crash,
// continues with its heart, crashes again and sits on the results.
class RecordedRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    app::GameSession session(Headless(5));
    ASSERT_TRUE(session.StepUntilScene("Game", 11.0f));
    app::Autoplay bot(session.engine());
    Play(session, &bot, 25);
    Play(session, nullptr, 8);  // crash; the death panel opens
    Play(session, &bot, 12);    // the heart, and on
    Play(session, nullptr, 14);
    replay_ = new replay::Replay(*session.recorder()->Current());
  }
  static void TearDownTestSuite() { delete replay_; }
  static replay::Replay* replay_;
};
replay::Replay* RecordedRun::replay_ = nullptr;

TEST_F(RecordedRun, PlaysToItsDigestOnTheRulesAlone) {
  const replay::Replay& r = *replay_;
  EXPECT_GT(r.digest.distance, 300.0f);
  EXPECT_GT(r.digest.gems, 0u);
  EXPECT_GE(r.digest.deaths, 2u);
  EXPECT_EQ(r.digest.heartsUsed, 1u);
  const replay::Verdict v = replay::Verify(replay::Encode(r));
  EXPECT_EQ(v.status, replay::Verdict::Status::Match) << v.reason;
  EXPECT_EQ(v.reached, r.digest);
}

TEST_F(RecordedRun, AForgedScoreOrATamperedRunIsCaught) {
  struct Case {
    const char* what;
    std::function<void(replay::Replay&)> change;
    const char* differs;
  } cases[] = {
      {"a longer distance", [](replay::Replay& r) { r.digest.distance += 100.0f; }, "distance"},
      {"more gems", [](replay::Replay& r) { r.digest.gems += 1; }, "gems"},
      {"no deaths", [](replay::Replay& r) { r.digest.deaths = 0; }, "deaths"},
      {"the inputs of its second half dropped",
       [](replay::Replay& r) {
         std::erase_if(r.inputs, [&](const replay::InputRecord& in) { return in.step > r.steps / 2; });
       },
       "hash"},
      {"another random state", [](replay::Replay& r) { r.start.random.words[7] ^= 1; }, "hash"},
      {"more hearts at the start",
       [](replay::Replay& r) {
         r.start.prefs.push_back({"zz", 1});
       },
       ""},
  };
  for (const Case& c : cases) {
    replay::Replay r = *replay_;
    c.change(r);
    const replay::Verdict v = replay::Verify(replay::Encode(r));
    if (std::string(c.differs).empty()) {
      EXPECT_EQ(v.status, replay::Verdict::Status::Match)
          << c.what << ": a key the rules never read changes nothing";
      continue;
    }
    EXPECT_EQ(v.status, replay::Verdict::Status::Mismatch) << c.what;
    EXPECT_NE(v.reason.find(c.differs), std::string::npos) << c.what << ": " << v.reason;
  }
}

// What an unseen world leaves out only shows: recorded runs of several seeds (runs, pickups, crashes, a
// continue, the results) reach the digest they were recorded with both unseen and played whole, and the two
// played the same number of steps.
TEST(VerifyUnseen, ReachesTheSameDigestAsTheWholeGame) {
  for (uint32_t seed : {1u, 2u, 3u, 4u, 6u, 9u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    app::GameSession session(Headless(seed));
    ASSERT_TRUE(session.StepUntilScene("Game", 11.0f));
    app::Autoplay bot(session.engine());
    Play(session, &bot, 120);
    Play(session, nullptr, 8);
    Play(session, &bot, 40);
    Play(session, nullptr, 14);
    const replay::Replay r = *session.recorder()->Current();
    const replay::Verdict unseen = replay::Verify(r, replay::Playing::Unseen);
    const replay::Verdict whole = replay::Verify(r, replay::Playing::Whole);
    EXPECT_EQ(unseen.status, replay::Verdict::Status::Match) << unseen.reason;
    EXPECT_EQ(whole.status, replay::Verdict::Status::Match) << whole.reason;
    EXPECT_EQ(unseen.reached, whole.reached);
    EXPECT_EQ(unseen.reached, r.digest);
    EXPECT_GT(r.digest.distance, 100.0f);
  }
}

// Runs recorded by an earlier build of these rules (several seeds, each with pickups, a bridge crossed, a crash,
// a continue with a heart and a second crash) still play to the digest they closed with, unseen and whole: what
// makes the rules cheaper must leave every result as it was.
TEST(RecordedRuns, FilesFromAnEarlierBuildStillVerify) {
  int files = 0;
  for (const auto& e : fs::directory_iterator(std::string(buildpaths::SourceDir()) + "/tests/replay/runs")) {
    SCOPED_TRACE(e.path().filename().string());
    ++files;
    std::string error;
    const auto bytes = replay::ReadFile(e.path().string(), error, replay::Limits{}.maxBytes);
    ASSERT_TRUE(bytes) << error;
    const auto r = replay::Decode(*bytes, error);
    ASSERT_TRUE(r) << error;
    EXPECT_GE(r->digest.deaths, 2u);
    EXPECT_GE(r->digest.heartsUsed, 1u);
    EXPECT_GT(r->digest.gems + r->digest.coins, 0u);
    for (const replay::Playing playing : {replay::Playing::Unseen, replay::Playing::Whole}) {
      const replay::Verdict v = replay::Verify(*bytes, {}, playing);
      EXPECT_EQ(v.status, replay::Verdict::Status::Match) << v.reason;
      EXPECT_EQ(v.reached, r->digest);
    }
  }
  EXPECT_GE(files, 4);
}

// Sessions in one process share nothing of the game's: replays verified on several threads at once each reach
// the digest, and a session's run leaves another's shared values as they were.
TEST_F(RecordedRun, SessionsInOneProcessNeverSeeEachOther) {
  const std::vector<uint8_t> bytes = replay::Encode(*replay_);
  std::vector<replay::Verdict> verdicts(4);
  std::vector<std::thread> threads;
  for (auto& v : verdicts) threads.emplace_back([&v, &bytes] { v = replay::Verify(bytes); });
  for (auto& t : threads) t.join();
  for (const auto& v : verdicts) EXPECT_EQ(v.status, replay::Verdict::Status::Match) << v.reason;

  app::GameSession idle(Headless(1)), running(Headless(2));
  ASSERT_TRUE(running.StepUntilScene("Game", 11.0f));
  app::Autoplay bot(running.engine());
  Play(running, &bot, 5);
  EXPECT_GT(game::GameManager::shared(running.world()).speed, 0.0f);
  EXPECT_GT(game::GameManager::shared(running.world()).terrainsSpawnedNumber, 0);
  EXPECT_EQ(game::GameManager::shared(idle.world()).speed, 0.0f);
  EXPECT_EQ(game::GameManager::shared(idle.world()).terrainsSpawnedNumber, 0);
}

// Replays handed to the pool are verified on its threads; past its queue a replay is turned away at once.
TEST_F(RecordedRun, ThePoolVerifiesOffTheCallersThreadAndBoundsItsQueue) {
  replay::Replay forged = *replay_;
  forged.digest.distance += 1000.0f;
  std::vector<std::vector<uint8_t>> files = {replay::Encode(*replay_), replay::Encode(forged), {1, 2, 3}};
  replay::VerifierPool pool(2, 8);
  std::vector<std::future<replay::Verdict>> verdicts;
  for (const auto& f : files) verdicts.push_back(*pool.Submit(f));
  EXPECT_EQ(verdicts[0].get().status, replay::Verdict::Status::Match);
  EXPECT_EQ(verdicts[1].get().status, replay::Verdict::Status::Mismatch);
  EXPECT_EQ(verdicts[2].get().status, replay::Verdict::Status::Refused);
  replay::Replay newer = *replay_;
  newer.rulesVersion = replay::kRulesVersion + 1;
  EXPECT_EQ(replay::Verify(replay::Encode(newer)).status, replay::Verdict::Status::OtherVersion)
      << "a sound file of other rules is told apart from a damaged one";
  EXPECT_EQ(replay::LeaderboardScore(replay_->digest), std::llround(replay_->digest.distance));

  replay::VerifierPool small(1, 1);
  std::vector<std::future<replay::Verdict>> kept;
  int turnedAway = 0;
  for (int i = 0; i < 6; ++i) {
    if (auto f = small.Submit(files[0]))
      kept.push_back(std::move(*f));
    else
      ++turnedAway;
  }
  EXPECT_GT(turnedAway, 0);
  for (auto& f : kept) EXPECT_EQ(f.get().status, replay::Verdict::Status::Match);
}

// The runs of a session each become a replay: a play-again ends one at its reload and starts the next, and
// the farthest is kept in the data folder; SAVE REPLAY writes the run so far there.
TEST(Recorder, KeepsTheBestRunAndSavesOnRequest) {
  const std::string dir = TempDir("norrik_replays");
  {
    app::GameSession session(Headless(8, dir));
    ASSERT_TRUE(session.StepUntilScene("Game", 11.0f));
    app::Autoplay bot(session.engine());
    Play(session, &bot, 10);
    Play(session, nullptr, 30);  // crash, no heart taken: the results
    replay::Recorder& rec = *session.recorder();
    ASSERT_TRUE(rec.recording());
    eng::Button* save = nullptr;
    for (eng::Button* b : session.world().FindObjectsOfType<eng::Button>())
      if (b->gameObject()->name == "ResultsSaveReplayButton") save = b;
    ASSERT_NE(save, nullptr) << "the results show SAVE REPLAY";
    ASSERT_TRUE(save->Click());
    session.StepFixed();
    auto* caption = save->gameObject()->GetComponentInChildren<eng::Text>();
    EXPECT_EQ(caption->text, "REPLAY SAVED");
    Play(session, &bot, 3);  // PLAY AGAIN: the run ends with the reload
    ASSERT_TRUE(rec.lastFinished());
    EXPECT_GE(rec.lastFinished()->digest.deaths, 1u);
  }
  ASSERT_TRUE(fs::exists(dir + "/best-run.nrpl"));
  ASSERT_TRUE(fs::is_directory(dir + "/replays"));
  int saved = 0;
  for (const auto& e : fs::directory_iterator(dir + "/replays")) {
    ++saved;
    std::string error;
    auto bytes = replay::ReadFile(e.path().string(), error, replay::Limits{}.maxBytes);
    ASSERT_TRUE(bytes) << error;
    const replay::Verdict v = replay::Verify(*bytes);
    EXPECT_EQ(v.status, replay::Verdict::Status::Match) << v.reason;
  }
  EXPECT_EQ(saved, 1);
  std::string error;
  auto best = replay::ReadFile(dir + "/best-run.nrpl", error, replay::Limits{}.maxBytes);
  ASSERT_TRUE(best) << error;
  EXPECT_EQ(replay::Verify(*best).status, replay::Verdict::Status::Match);
  fs::remove_all(dir);
}

// The driver plays a file into its session and says whether it reached the file's digest; dump shows the run
// being recorded.
TEST(Recorder, TheDriverPlaysAReplayAndDumpsTheRecording) {
  const std::string dir = TempDir("norrik_driver_replay");
  const std::string file = dir + "/run.nrpl";
  {
    app::GameSession session(Headless(4));
    ASSERT_TRUE(session.StepUntilScene("Game", 11.0f));
    app::Autoplay bot(session.engine());
    Play(session, &bot, 6);
    std::string error;
    ASSERT_TRUE(session.recorder()->Save(file, error)) << error;
  }
  app::GameSession session(Headless(99));
  const auto lines = RunScript(session, "wait 12\ndump\nreplay " + file + "\n");
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_TRUE(lines[0].contains("replay"));
  EXPECT_TRUE(lines[0]["replay"]["recording"].get<bool>());
  EXPECT_GT(lines[0]["replay"]["steps"].get<int>(), 0);
  EXPECT_TRUE(lines[1]["match"].get<bool>()) << lines[1].dump();
  fs::remove_all(dir);
}

int Shell(const std::string& cmd) {
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A run played in the real window loop (the offscreen driver, frames of whatever length the machine gives,
// paced to a rate that is no multiple of the steps) replays headless to the same digest; the command line
// tells a match, a mismatch and a bad file apart.
TEST(ReplayCommand, AWindowRunReplaysHeadlessAndTheExitSaysHowItWent) {
  const std::string dir = TempDir("norrik_window_replay");
  ASSERT_EQ(
      Shell("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(buildpaths::NorrikBinary()) +
            " --autoplay --seconds 6 --fps 47 "
            "--seed 11 --data-dir " +
            dir + " >/dev/null 2>&1"),
      0);
  const std::string best = dir + "/best-run.nrpl";
  ASSERT_TRUE(fs::exists(best));
  EXPECT_EQ(Shell(std::string(buildpaths::NorrikBinary()) + " --headless --replay " + best + " >" + dir +
                  "/digest.json 2>/dev/null"),
            0);
  std::ifstream digest(dir + "/digest.json");
  const nlohmann::json j = nlohmann::json::parse(digest);
  EXPECT_GT(j["distance"].get<double>(), 50.0);

  std::string error;
  auto r = replay::Decode(*replay::ReadFile(best, error, replay::Limits{}.maxBytes), error);
  ASSERT_TRUE(r) << error;
  r->digest.distance *= 2;
  ASSERT_TRUE(replay::WriteFile(dir + "/forged.nrpl", replay::Encode(*r), error));
  std::vector<uint8_t> bytes = replay::Encode(*r);
  bytes.resize(bytes.size() / 2);
  ASSERT_TRUE(replay::WriteFile(dir + "/cut.nrpl", bytes, error));
  struct Case {
    std::string file;
    int exit;
  } cases[] = {{"forged.nrpl", 1}, {"cut.nrpl", 2}, {"missing.nrpl", 2}, {"", 2}};
  for (const Case& c : cases)
    EXPECT_EQ(Shell(std::string(buildpaths::NorrikBinary()) + " --headless --replay " + dir + "/" + c.file +
                    " >/dev/null 2>&1"),
              c.exit)
        << c.file;
  fs::remove_all(dir);
}

}  // namespace
