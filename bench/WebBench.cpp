// The web time path's own costs on the game thread: reading a reply body, and handing a worker thread's
// answer to the main thread.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/MainThreadQueue.h"
#include "game/items/TimeReply.h"

namespace {

void BM_ReadTimeReply(benchmark::State& state) {
  const std::string body = state.range(0) == 0 ? "\"1767052800\"" : std::string(size_t(state.range(0)), '7');
  for (auto _ : state) benchmark::DoNotOptimize(game::ReadTimeReply(body));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}
BENCHMARK(BM_ReadTimeReply)->Arg(0)->Arg(64 * 1024);

// One answer posted and run by the next drain: the queue's own cost per web reply or service event.
void BM_PostAndDrain(benchmark::State& state) {
  eng::MainThreadQueue queue;
  long ran = 0;
  for (auto _ : state) {
    queue.Post([&] { ++ran; });
    queue.Drain();
  }
  benchmark::DoNotOptimize(ran);
}
BENCHMARK(BM_PostAndDrain);

// Draining an empty queue: what every frame pays when no answer is due.
void BM_DrainEmpty(benchmark::State& state) {
  eng::MainThreadQueue queue;
  for (auto _ : state) queue.Drain();
}
BENCHMARK(BM_DrainEmpty);

}  // namespace
