// A whole game frame (runner, track, physics, panels; headless) during an autoplayed run.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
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

// A fresh data folder for one session, removed after it.
class TempDataDir {
 public:
  TempDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "norrik-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDataDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDataDir(const TempDataDir&) = delete;
  TempDataDir& operator=(const TempDataDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Arguments: frames measured; 1 to keep the preferences in a fresh data folder as a player's first launch
// does (the best distance is then committed every frame), 0 in memory. Frames run back to back, so the
// store's log copy on its own thread never finds a pause between two commits to catch up in.
void BM_AutoplayedGameFrame(benchmark::State& state) {
  const int frames = int(state.range(0));
  const bool onDisk = state.range(1) != 0;
  for (auto _ : state) {
    TempDataDir dir;
    app::GameSession::Config c;
    c.seed = 11;
    c.echoLog = false;
    if (onDisk) c.dataDir = dir.path();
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
      const int laid = game::GameManager::shared(session.world()).terrainsSpawnedNumber;
      const long a0 = bench::Allocations();
      const auto t0 = std::chrono::steady_clock::now();
      session.StepFixed();
      const auto t1 = std::chrono::steady_clock::now();
      const long allocs = bench::Allocations() - a0;
      const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
      if (game::GameManager::shared(session.world()).terrainsSpawnedNumber != laid) {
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
    // The goal is a mean within 1.2 times the median of all frames: what the slow ones cost.
    state.counters["mean_over_median"] = all.empty() ? 0 : sum / double(all.size()) / Median(all);
    state.counters["median_laying_frame_us"] = Median(laying);
    // What the slow frames add to the mean: those over a millisecond (a frame that lost its processor, or one
    // the store held back copying its log into the file).
    double slowSum = 0, slowest = 0;
    int slow = 0;
    for (double us : all) {
      slowest = std::max(slowest, us);
      if (us > 1000.0) {
        slowSum += us;
        ++slow;
      }
    }
    state.counters["slowest_frame_us"] = slowest;
    state.counters["frames_over_1ms"] = slow;
    state.counters["mean_without_them_us"] =
        all.size() > size_t(slow) ? (sum - slowSum) / double(all.size() - size_t(slow)) : 0;
    state.counters["allocs_per_plain_frame"] = plain.empty() ? 0 : double(plainAllocs) / double(plain.size());
    state.counters["laying_frames"] = double(laying.size());
  }
}
BENCHMARK(BM_AutoplayedGameFrame)
    ->Args({10000, 0})
    ->Args({10000, 1})
    // Long enough for the store's log to pass the length where copying it back holds the frame.
    ->Args({50000, 1})
    ->ArgNames({"frames", "disk"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
