// The web time path's own costs on the game thread: reading a reply body, and handing a worker thread's
// answer to the main thread.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#ifdef NORRIK_BENCH_HTTPLIB
#include <httplib.h>
#endif

#include "engine/core/MainThreadQueue.h"
#include "engine/services/HttpClient.h"
#include "game/items/TimeReply.h"
#include "platform/desktop/CurlHttpClient.h"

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

#ifdef NORRIK_BENCH_HTTPLIB
// A whole time request against a local server: sent by the game thread, run on the libcurl worker, the
// answer handed back and read, as TimeManager sees it (a new connection each time).
void BM_LocalTimeRequest(benchmark::State& state) {
  httplib::Server server;
  server.set_tcp_nodelay(true);
  server.Get("/UnixTime/tounix", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("\"1767052800\"", "application/json");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  eng::MainThreadQueue queue;
  {
    plat::CurlHttpClient client(queue);
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/UnixTime/tounix?date=now";
    for (auto _ : state) {
      std::optional<eng::HttpResponse> reply;
      client.Get(url, [&](eng::HttpResponse r) { reply = std::move(r); });
      while (!reply) queue.Drain();
      benchmark::DoNotOptimize(game::ReadTimeReply(reply->body));
    }
  }
  server.stop();
  serving.join();
}
BENCHMARK(BM_LocalTimeRequest)->UseRealTime();
#endif

}  // namespace
