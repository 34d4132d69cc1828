#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/desktop/AnalyticsUploader.h"

namespace {

// What a frame pays for one analytics event: the call only queues; the worker writes the local file.
void BM_AnalyticsTrack(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "norrik-analytics-bench";
  std::filesystem::remove_all(dir);
  plat::AnalyticsUploader::Config c;
  c.dataDir = dir.string();
  plat::AnalyticsUploader up(c, nullptr, [](const std::string&) {});
  const nlohmann::ordered_json none = nlohmann::ordered_json::object();
  for (auto _ : state) up.Track("Time API Succes", none);
  state.SetItemsProcessed(state.iterations());
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AnalyticsTrack);

}  // namespace
