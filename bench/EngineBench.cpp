// The engine's own frame as the world grows: N active objects with one trivial per-frame component each,
// the whole frame order (input, fixed steps, Start/Update, routines and delayed calls, LateUpdate, end of
// frame, destroys), no rendering. Reports the median frame, its cost per object and the allocations per
// frame once warm.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <vector>

#include "bench/AllocCounter.h"
#include "engine/Engine.h"
#include "engine/services/KeyValueStore.h"

using namespace eng;

namespace {

// The least a per-frame component can do.
class Tick : public Component {
 public:
  void Update() override { ++ticks; }
  long ticks = 0;
};

// Keeps routines and delayed calls waiting far in the future, so every frame looks at them.
class Waiting : public Component {
 public:
  Routine Wait() { co_await WaitSeconds{1e6}; }
  void Never() {}
};

// Makes `perFrame` objects (one Tick each) every frame and destroys as many of the oldest: the pools' churn.
class Churn : public Component {
 public:
  int perFrame = 1;
  void Update() override {
    World& w = world();
    for (int i = 0; i < perFrame; ++i) {
      GameObject* o = w.CreateObject("churn");
      o->AddComponent<Tick>();
      made_.push_back(o);
    }
    while (int(made_.size()) > perFrame * 2) {
      w.Destroy(made_.front());
      made_.pop_front();
    }
  }

 private:
  std::deque<GameObject*> made_;
};

enum class Variant { Plain, HalfInactive, Churn, Pending };

struct Stats {
  double median = 0, mean = 0;
};

Stats Summarise(std::vector<double> v) {
  Stats s;
  if (v.empty()) return s;
  for (double x : v) s.mean += x;
  s.mean /= double(v.size());
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  s.median = v[v.size() / 2];
  return s;
}

void RunEngineFrame(benchmark::State& state, Variant variant) {
  const int objects = int(state.range(0));
  for (auto _ : state) {
    std::unique_ptr<KeyValueStore> store = MakeMemoryStore();
    Engine engine(1, store.get());
    World& w = engine.world();
    for (int i = 0; i < objects; ++i) {
      GameObject* o = w.CreateObject("o");
      o->AddComponent<Tick>();
      if (variant == Variant::HalfInactive && i % 2 == 1) o->SetActive(false);
    }
    if (variant == Variant::Pending) {
      GameObject* o = w.CreateObject("waiting");
      for (int i = 0; i < 100; ++i) {
        auto* c = o->AddComponent<Waiting>();
        c->StartRoutine(c->Wait());
        c->Invoke(&Waiting::Never, 1e6f);
      }
    }
    if (variant == Variant::Churn)
      w.CreateObject("spawner")->AddComponent<Churn>()->perFrame = std::max(1, objects / 100);

    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 30; ++i) {  // everything started, lists at their size
      engine.Step(dt);
    }
    const int frames = std::clamp(2'000'000 / objects, 60, 3000);
    std::vector<double> us;
    us.reserve(size_t(frames));
    long allocs = 0;
    for (int i = 0; i < frames; ++i) {
      const long a0 = bench::Allocations();
      const auto t0 = std::chrono::steady_clock::now();
      engine.Step(dt);
      const auto t1 = std::chrono::steady_clock::now();
      allocs += bench::Allocations() - a0;
      us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    const Stats s = Summarise(us);
    state.counters["median_frame_us"] = s.median;
    state.counters["mean_frame_us"] = s.mean;
    state.counters["ns_per_object"] = s.median * 1000.0 / double(objects);
    state.counters["allocs_per_frame"] = double(allocs) / double(frames);
  }
}

void BM_EngineFrame(benchmark::State& state) {
  RunEngineFrame(state, Variant::Plain);
}
void BM_EngineFrameHalfInactive(benchmark::State& state) {
  RunEngineFrame(state, Variant::HalfInactive);
}
void BM_EngineFrameChurn(benchmark::State& state) {
  RunEngineFrame(state, Variant::Churn);
}
void BM_EngineFramePending(benchmark::State& state) {
  RunEngineFrame(state, Variant::Pending);
}

BENCHMARK(BM_EngineFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EngineFrameHalfInactive)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_EngineFrameChurn)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_EngineFramePending)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
