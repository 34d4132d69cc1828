// A whole game frame (runner, track, physics, panels; headless) during an autoplayed run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "bench/AllocCounter.h"
#include "game/run/GameManager.h"

namespace {

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

void BM_AutoplayedGameFrame(benchmark::State& state) {
  const int frames = int(state.range(0));
  for (auto _ : state) {
    app::GameSession::Config c;
    c.seed = 11;
    c.echoLog = false;
    app::GameSession session(c);
    session.StepUntilScene("Game", 11.0f);  // past the loading scene
    app::Autoplay bot(session.engine());
    for (int i = 0; i < 300; ++i) {  // into the run: menu, start, the first pieces
      bot.BeforeFrame();
      session.StepFixed();
    }
    std::vector<double> plain, laying;
    long plainAllocs = 0;
    for (int i = 0; i < frames; ++i) {
      bot.BeforeFrame();
      const int laid = game::GameManager::terrainsSpawnedNumber;
      const long a0 = bench::Allocations();
      const auto t0 = std::chrono::steady_clock::now();
      session.StepFixed();
      const auto t1 = std::chrono::steady_clock::now();
      const long allocs = bench::Allocations() - a0;
      const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
      if (game::GameManager::terrainsSpawnedNumber != laid) {
        laying.push_back(us);
      } else {
        plain.push_back(us);
        plainAllocs += allocs;
      }
    }
    std::vector<double> all = plain;
    all.insert(all.end(), laying.begin(), laying.end());
    double sum = 0;
    for (double us : all) sum += us;
    state.counters["median_frame_us"] = Median(plain);
    state.counters["median_all_frames_us"] = Median(all);
    state.counters["mean_frame_us"] = all.empty() ? 0 : sum / double(all.size());
    state.counters["median_laying_frame_us"] = Median(laying);
    state.counters["allocs_per_plain_frame"] = plain.empty() ? 0 : double(plainAllocs) / double(plain.size());
    state.counters["laying_frames"] = double(laying.size());
  }
}
BENCHMARK(BM_AutoplayedGameFrame)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
