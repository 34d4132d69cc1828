// One whole engine frame (the documented frame order, no renderer) as the world grows, and the cost the
// pools' churn, routines and delayed calls add. Each object carries one trivial per-frame component.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/AllocCounter.h"
#include "engine/Engine.h"
#include "engine/core/Routine.h"
#include "engine/io/KeyValueStore.h"

using namespace eng;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The least a per-frame component can do: touch its own state.
class Ticker : public Component {
 public:
  void Update() override { ++ticks; }
  long ticks = 0;
};

// Waits a long time, so a pending routine is looked at every frame but never finishes.
class Waiter : public Component {
 public:
  void Start() override {
    StartRoutine(Wait());
    Invoke([] {}, 1e6f);
  }

 private:
  Routine Wait() { co_await WaitSeconds{1e6}; }
};

struct EngineWorld {
  std::unique_ptr<KeyValueStore> store = MakeMemoryStore();
  Engine engine{1, store.get()};
  std::vector<GameObject*> objects;

  EngineWorld(int count, bool halfInactive) {
    World& w = engine.world();
    objects.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
      GameObject* o = w.CreateObject("Object");
      o->AddComponent<Ticker>();
      objects.push_back(o);
    }
    if (halfInactive)
      for (int i = 0; i < count; i += 2) objects[size_t(i)]->SetActive(false);
  }
  void Warm() {
    for (int i = 0; i < 120; ++i) engine.Step(kFrame);
  }
};

void Report(benchmark::State& state, int objects, long allocationsBefore) {
  const double frames = double(state.iterations());
  state.counters["objects"] = objects;
  state.counters["ns_per_object"] =
      benchmark::Counter(double(objects), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = double(bench::Allocations() - allocationsBefore) / frames;
}

// Arguments: object count, 1 when every other object is inactive.
void BM_EngineFrame(benchmark::State& state) {
  EngineWorld world(int(state.range(0)), state.range(1) != 0);
  world.Warm();
  const long before = bench::Allocations();
  for (auto _ : state) world.engine.Step(kFrame);
  Report(state, int(state.range(0)), before);
}

// 1 % of the objects destroyed and as many created every frame, as pools and pieces come and go.
void BM_EngineFrameWithChurn(benchmark::State& state) {
  const int count = int(state.range(0));
  EngineWorld world(count, false);
  world.Warm();
  World& w = world.engine.world();
  const int churn = std::max(1, count / 100);
  size_t next = 0;
  const long before = bench::Allocations();
  for (auto _ : state) {
    for (int i = 0; i < churn; ++i) {
      w.Destroy(world.objects[next]);
      GameObject* o = w.CreateObject("Object");
      o->AddComponent<Ticker>();
      world.objects[next] = o;
      next = (next + 1) % world.objects.size();
    }
    world.engine.Step(kFrame);
  }
  Report(state, count, before);
}

// 100 routines and 100 delayed calls pending beside the objects.
void BM_EngineFrameWithWaits(benchmark::State& state) {
  const int count = int(state.range(0));
  EngineWorld world(count, false);
  for (int i = 0; i < 100; ++i) world.objects[size_t(i)]->AddComponent<Waiter>();
  world.Warm();
  const long before = bench::Allocations();
  for (auto _ : state) world.engine.Step(kFrame);
  Report(state, count, before);
}

BENCHMARK(BM_EngineFrame)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"objects", "halfInactive"})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_EngineFrameWithChurn)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_EngineFrameWithWaits)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
