// The track at full speed on the real game scene: 10,000 frames of 1/60 s at world speed 28 x 1.4
// (time scale 1). Reports the median frame, the median frame that lays a new piece, and heap
// allocations per frame (the benchmark binary's shared counter); the target for frames that lay
// nothing is none.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/AllocCounter.h"
#include "engine/Engine.h"
#include "engine/services/MemoryStore.h"
#include "game/run/GameManager.h"
#include "game/run/Land.h"
#include "game/runner/RunnerPose.h"
#include "game/scenes/Scenes.h"

namespace {

constexpr int kFrames = 10000;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kFullSpeed = 28.0f * 1.4f;

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

struct Figures {
  double medianFrame = 0, medianQuiet = 0, medianLaying = 0, medianRow = 0;
  double allocationsPerQuietFrame = 0, allocationsPerRowFrame = 0, allocationsPerLayingFrame = 0;
  long quietFramesAllocating = 0, layingFrames = 0, rowFrames = 0, pieces = 0;
};

// Frames are "laying" (a piece was laid), "row" (the newest piece laid its row of collectibles) or
// "quiet" (neither: the world only moves).
bool RunTrack(bool runnerPose, Figures& f) {
  auto prefs = eng::MakeMemoryStore();
  auto engine = std::make_unique<eng::Engine>(1, prefs.get());
  eng::World& world = engine->world();
  game::RegisterScenes(world);
  game::GameManager::OnBeforeSceneLoadRuntimeMethod(*prefs);
  world.scenes.LoadScene("Game");
  engine->Step(0.0f);
  eng::GameObject* gmObject = world.Find("GameManager");
  auto* gm = gmObject ? gmObject->GetComponent<game::GameManager>() : nullptr;
  if (!gm || !gm->landContainer) return false;
  if (!runnerPose)
    for (game::RunnerPose* pose : world.FindObjectsOfType<game::RunnerPose>(true)) pose->SetEnabled(false);
  gm->GenerateInitialTerrain();
  gm->landContainer->SetActive(true);  // as the run's start does
  world.time.timeScale = 1.0f;
  eng::Transform& container = gm->landContainer->transform;
  // Settle first-frame work (Start calls, the first rows, the pool's first gems).
  for (int i = 0; i < 600; ++i) {
    game::GameManager::shared(world).speed = kFullSpeed;
    engine->Step(kFrame);
  }

  std::vector<double> all, quiet, laying, row;
  for (auto* v : {&all, &quiet, &laying, &row}) v->reserve(kFrames);
  long quietAllocations = 0, rowAllocations = 0, layingAllocations = 0;
  for (int i = 0; i < kFrames; ++i) {
    game::GameManager::shared(world).speed = kFullSpeed;
    const int before = game::GameManager::shared(world).terrainsSpawnedNumber;
    const game::Land* newest = container.GetChild(0)->gameObject()->GetComponent<game::Land>();
    const bool rowDue = newest && !newest->spawned;
    const long allocationsBefore = bench::Allocations();
    const auto t0 = std::chrono::steady_clock::now();
    engine->Step(kFrame);
    const auto t1 = std::chrono::steady_clock::now();
    const long allocations = bench::Allocations() - allocationsBefore;
    const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
    all.push_back(us);
    if (game::GameManager::shared(world).terrainsSpawnedNumber != before) {
      laying.push_back(us);
      layingAllocations += allocations;
    } else if (rowDue && newest->spawned) {
      row.push_back(us);
      rowAllocations += allocations;
    } else {
      quiet.push_back(us);
      quietAllocations += allocations;
      f.quietFramesAllocating += allocations > 0;
    }
  }
  auto per = [](long n, const std::vector<double>& v) {
    return v.empty() ? 0.0 : double(n) / double(v.size());
  };
  f.medianFrame = Median(all);
  f.medianQuiet = Median(quiet);
  f.medianLaying = Median(laying);
  f.medianRow = Median(row);
  f.allocationsPerQuietFrame = per(quietAllocations, quiet);
  f.allocationsPerRowFrame = per(rowAllocations, row);
  f.allocationsPerLayingFrame = per(layingAllocations, laying);
  f.layingFrames = long(laying.size());
  f.rowFrames = long(row.size());
  f.pieces = game::GameManager::shared(world).terrainsSpawnedNumber;
  return true;
}

// With the runner's pose driver on (the whole scene as it runs) and off (the track's own figures).
void BM_TrackAtFullSpeed(benchmark::State& state) {
  const bool runnerPose = state.range(0) != 0;
  for (auto _ : state) {
    Figures f;
    if (!RunTrack(runnerPose, f)) {
      state.SkipWithError("no GameManager or land container in the scene");
      return;
    }
    state.counters["median_frame_us"] = f.medianFrame;
    state.counters["median_quiet_us"] = f.medianQuiet;
    state.counters["median_laying_us"] = f.medianLaying;
    state.counters["median_row_us"] = f.medianRow;
    state.counters["allocs_quiet"] = f.allocationsPerQuietFrame;
    state.counters["quiet_frames_allocating"] = double(f.quietFramesAllocating);
    state.counters["allocs_row"] = f.allocationsPerRowFrame;
    state.counters["allocs_laying"] = f.allocationsPerLayingFrame;
    state.counters["laying_frames"] = double(f.layingFrames);
    state.counters["pieces"] = double(f.pieces);
  }
}

}  // namespace

BENCHMARK(BM_TrackAtFullSpeed)
    ->ArgName("runnerPose")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
