#pragma once
#include <cstddef>
#include <functional>

#include "replay/VerifierPool.h"
#include "server/api/Api.h"

namespace srv {

// Proves posted scores by playing their replays again with the game's own rules. The replay's size and
// header (steps, input count, version) are checked on the request's thread before anything runs, and the
// score must be the replay's distance (whole, halves to even); then the run is played on one of the pool's
// threads, and the score is kept verified only when the run reaches the digest the replay closes with.
// A replay of other rules than these is kept unverified ("other_rules"); a post without one is kept
// unverified ("no_replay") or, with `requireReplay`, refused.
class ScoreReplayVerifier {
 public:
  struct Config {
    unsigned threads = 2;    // replays played at once
    size_t maxQueued = 256;  // replays waiting beyond those; more are answered 429 at once
    bool requireReplay = false;
    replay::Limits limits = DefaultLimits();
  };
  static replay::Limits DefaultLimits();

  explicit ScoreReplayVerifier(Config config);
  // The Api's ScoreVerifier (see Api::SetScoreVerifier); `done` is called at once or from a pool thread.
  void Check(const ScoreClaim& claim, std::function<void(ScoreCheck)> done);

 private:
  Config config_;
  replay::VerifierPool pool_;
};

}  // namespace srv
