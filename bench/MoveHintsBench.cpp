// What the first runs' hints cost a frame: the look ahead along the track for the next obstacle in the
// runner's way, over the real track of an autoplayed run, and a whole game frame with every hint still to
// learn against one with them all learned.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "engine/core/World.h"
#include "game/run/GameManager.h"
#include "game/run/MoveAsked.h"
#include "game/run/MoveHints.h"
#include "game/runner/Norrik.h"

namespace {

// A session 300 frames into an autoplayed run, the track laid ahead of the runner.
struct RunningSession {
  app::GameSession session;
  app::Autoplay bot;
  explicit RunningSession(app::GameSession::Config c) : session(c), bot(session.engine()) {
    session.StepUntilScene("Game", 11.0f);
    for (int i = 0; i < 300; ++i) {
      bot.BeforeFrame();
      session.StepFixed();
    }
  }
  static app::GameSession::Config Config() {
    app::GameSession::Config c;
    c.seed = 11;
    c.echoLog = false;
    return c;
  }
};

void BM_NextAskingObstacle(benchmark::State& state) {
  RunningSession s(RunningSession::Config());
  eng::World& w = s.session.world();
  auto* gm = w.FindObjectOfType<game::GameManager>();
  auto* runner = w.FindObjectOfType<game::Norrik>();
  const bool every[game::kMoveCount] = {true, true, true};
  for (auto _ : state)
    benchmark::DoNotOptimize(
        game::NextAskingObstacle(*gm->landContainer, runner->transform().position(), 0, 62.0f, every));
}
BENCHMARK(BM_NextAskingObstacle);

// Argument: 1 keeps every move still to learn (the hints look ahead each frame), 0 has them all learned.
void BM_GameFrameWithHints(benchmark::State& state) {
  const bool learning = state.range(0) != 0;
  for (auto _ : state) {
    RunningSession s(RunningSession::Config());
    eng::KeyValueStore& prefs = s.session.prefs();
    std::vector<double> us;
    for (int i = 0; i < 3000; ++i) {
      if (learning)
        prefs.DeleteKey(game::MoveHints::LearnedKey);
      else
        prefs.SetInt(game::MoveHints::LearnedKey, 7);
      s.bot.BeforeFrame();
      const auto t0 = std::chrono::steady_clock::now();
      s.session.StepFixed();
      us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    std::nth_element(us.begin(), us.begin() + long(us.size() / 2), us.end());
    state.counters["median_frame_us"] = us[us.size() / 2];
  }
}
BENCHMARK(BM_GameFrameWithHints)->Arg(0)->Arg(1)->ArgName("learning")->Iterations(1);

}  // namespace
