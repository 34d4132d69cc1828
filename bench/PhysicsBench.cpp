#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/AllocCounter.h"
#include "engine/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/KeyValueStore.h"

using namespace eng;

namespace {

// A track's worth of static colliders laid like the game's: pieces 20 long under a container,
// each with a ground slab, obstacles made of a few parts, and trigger collectibles.
struct Track {
  std::unique_ptr<KeyValueStore> store = MakeMemoryStore();
  Engine engine{1, store.get()};
  GameObject* land = nullptr;
  Rigidbody* body = nullptr;

  explicit Track(int colliders) {
    World& w = engine.world();
    land = w.CreateObject("landContainer");
    const int perPiece = 40;
    for (int p = 0; p * perPiece < colliders; ++p) {
      GameObject* piece = w.CreateObject("Land" + std::to_string(p), &land->transform);
      piece->transform.localPosition = {0.0f, 0.8f, 20.0f * p};
      GameObject* top = w.CreateObject("ground", &piece->transform);
      top->tag = "ground";
      top->transform.localPosition = {0.0f, -0.6f, 0.0f};
      top->AddComponent<BoxCollider>()->size = {4.2f, 0.5f, 20.0f};
      for (int i = 1; i < perPiece; ++i) {
        const float x = 1.4f * float(i % 3 - 1), z = -9.0f + 18.0f * float(i) / perPiece;
        GameObject* o = w.CreateObject("item" + std::to_string(i), &piece->transform);
        o->transform.localPosition = {x, 0.0f, z};
        if (i % 4 == 0) {  // an obstacle part, one level deeper
          GameObject* part = w.CreateObject("part", &o->transform);
          part->AddComponent<BoxCollider>()->size = {1.2f, 1.4f, 0.6f};
        } else {  // a collectible
          auto* c = o->AddComponent<BoxCollider>();
          c->isTrigger = true;
          c->size = glm::vec3(0.5f);
          o->transform.localPosition.y = 1.2f;
        }
      }
    }
    GameObject* runner = w.CreateObject("runner");
    runner->transform.localPosition = {0.0f, 0.45f, 0.0f};
    body = runner->AddComponent<Rigidbody>();
    body->constraints = kFreezePositionX | kFreezePositionZ | kFreezeRotation;
    auto* c = runner->AddComponent<BoxCollider>();
    c->center = {0.0f, 0.85f, 0.0f};
    c->size = {0.6f, 1.7f, 0.6f};
  }
};

// One fixed step while the track slides under the runner at 28 m/s.
void BM_PhysicsStep(benchmark::State& state) {
  Track track(int(state.range(0)));
  PhysicsWorld& physics = track.engine.physics();
  for (int i = 0; i < 100; ++i) physics.Step(Time::fixedDeltaTime);  // contact lists reach their size
  float z = 0.0f;
  const long before = bench::Allocations();
  for (auto _ : state) {
    z -= 28.0f * Time::fixedDeltaTime;
    if (z < -20.0f) z += 20.0f;  // keep ground under the runner
    track.land->transform.localPosition.z = z;
    physics.Step(Time::fixedDeltaTime);
  }
  state.counters["allocs_per_step"] = double(bench::Allocations() - before) / double(state.iterations());
  state.counters["colliders"] = double(physics.colliderCount());
  state.counters["contacts"] = double(physics.contactCount());
  // Tearing the whole track down, as a scene load does: every collider leaves the physics world.
  const auto t0 = std::chrono::steady_clock::now();
  track.engine.world().Clear();
  state.counters["teardown_ms"] =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
BENCHMARK(BM_PhysicsStep)
    ->Arg(400)
    ->Arg(1600)
    ->Arg(6400)
    ->Arg(25600)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
