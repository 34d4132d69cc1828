#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/io/Json.h"
#include "engine/services/KeyValueStore.h"
#include "platform/desktop/LeaderboardRecord.h"
#include "platform/desktop/LocalGameServices.h"

namespace {

// One commit of a cloud record to the local saved-game folder: what the worker spends on a save
// (write, fsync, rename, folder fsync) and an idle frame's cost of waiting answers.
struct CloudFolder {
  std::filesystem::path root;
  std::unique_ptr<eng::KeyValueStore> store = eng::MakeMemoryStore();
  eng::Engine engine{1, store.get()};
  std::unique_ptr<plat::LocalGameServices> services;
  eng::SavedGameMetadata game;

  CloudFolder() {
    char tmpl[] = "/tmp/norrik-bench-cloud-XXXXXX";
    root = mkdtemp(tmpl);
    plat::LocalGameServices::Config c;
    c.folder = (root / "cloud").string();
    c.signInDelay = 0.0;
    c.answerDelay = 0.0;
    services = std::make_unique<plat::LocalGameServices>(c, engine.world());
    services->Authenticate([](bool) {});
    engine.Step(1.0f / 60.0f);
    services->OpenWithAutomaticConflictResolution(
        "items2", eng::DataSource::ReadNetworkOnly, eng::ConflictResolutionStrategy::UseMostRecentlySaved,
        [this](eng::SavedGameRequestStatus, const eng::SavedGameMetadata& m) { game = m; });
    engine.Step(1.0f / 60.0f);
  }
  ~CloudFolder() {
    services.reset();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

void BM_CloudCommit(benchmark::State& state) {
  CloudFolder f;
  const std::string record =
      R"({"items":"010010000000000000000000000000000000000000","metric":1234.5,"gems":250})";
  for (auto _ : state) {
    f.services->CommitUpdate(f.game, {}, std::vector<uint8_t>(record.begin(), record.end()),
                             [](auto, const auto&) {});
    f.services->WaitIdle();
  }
  f.engine.Step(1.0f / 60.0f);
}
BENCHMARK(BM_CloudCommit)->Unit(benchmark::kMicrosecond);

// A full leaderboard record (10 boards of 10 scores) read as the worker reads it: the depth scan, then
// the parse into the record; and the scan alone, the cost every outside JSON text now pays first.
std::string FullLeaderboard() {
  plat::LeaderboardRecord r;
  for (int b = 0; b < 10; ++b)
    for (int s = 0; s < 10; ++s) r.Add("CgkIvOW0_6MEEAIQ" + std::to_string(b), 1000 + 37 * s, 10);
  return r.ToJson();
}

void BM_LeaderboardRecordParse(benchmark::State& state) {
  const std::string text = FullLeaderboard();
  for (auto _ : state) benchmark::DoNotOptimize(plat::LeaderboardRecord::Parse(text));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_LeaderboardRecordParse)->Unit(benchmark::kMicrosecond);

void BM_JsonDepthScan(benchmark::State& state) {
  const std::string text = FullLeaderboard();
  for (auto _ : state) benchmark::DoNotOptimize(eng::JsonDepthWithin(text));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_JsonDepthScan)->Unit(benchmark::kMicrosecond);

}  // namespace
