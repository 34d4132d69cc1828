#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/desktop/SqliteStore.h"

namespace {

// The preferences store's commit as a run that beats its best distance makes it, once a frame: one float
// key changed and committed per write, on a fresh data folder. A pass is the 18,000 writes of 300 s of play,
// each folder made and opened outside the timing; the time per write is the figure.
void BM_StoreCommitOnAFreshFolder(benchmark::State& state) {
  const int writes = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::string pattern = (std::filesystem::temp_directory_path() / "norrik-bench-store-XXXXXX").string();
    const std::string dir = mkdtemp(pattern.data());
    auto store = plat::SqliteStore::Open(dir, [](const std::string&) {});
    state.ResumeTiming();
    for (int i = 0; i < writes; ++i) store->SetFloat("metric", float(i) * 0.25f);
    state.PauseTiming();
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * writes);
}
BENCHMARK(BM_StoreCommitOnAFreshFolder)->Arg(18000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
