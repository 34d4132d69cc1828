// Verified scores: a recorded 5-minute autoplayed run played again by the rules alone (no window, sound, store
// or game services), as the server does for each posted score. Reports replays verified per second on one
// thread (per core: run it pinned, `taskset -c 2`), and the file's size. "Unseen" is how the server and
// `--headless --replay` verify; "Whole" plays every component as a window would, for comparison.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "replay/Recorder.h"
#include "replay/Verifier.h"

namespace {

const std::vector<uint8_t>& FiveMinuteReplay() {
  static const std::vector<uint8_t> bytes = [] {
    app::GameSession::Config c;
    c.seed = 7;
    c.echoLog = false;
    app::GameSession session(c);
    session.StepUntilScene("Game", 11.0f);
    app::Autoplay bot(session.engine());
    for (int i = 0; i < 5 * 60 * 60; ++i) {
      bot.BeforeFrame();
      session.StepFixed();
    }
    return replay::Encode(*session.recorder()->Current());
  }();
  return bytes;
}

void BM_VerifyFiveMinuteRun(benchmark::State& state, replay::Playing playing) {
  const std::vector<uint8_t>& bytes = FiveMinuteReplay();
  for (auto _ : state) {
    const replay::Verdict v = replay::Verify(bytes, {}, playing);
    if (v.status != replay::Verdict::Status::Match) state.SkipWithError(("no match: " + v.reason).c_str());
  }
  state.counters["replays_per_s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["bytes"] = double(bytes.size());
}
BENCHMARK_CAPTURE(BM_VerifyFiveMinuteRun, Unseen, replay::Playing::Unseen)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);
BENCHMARK_CAPTURE(BM_VerifyFiveMinuteRun, Whole, replay::Playing::Whole)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

}  // namespace
