// The rules alone under Node.js, for the check that replays play the same in every build:
//   node norrik_verify.js verify FILE
//       prints the digest the file's run reaches; exit 0 when it is the file's, 1 when not, 2 for a bad file
//   node norrik_verify.js record SECONDS SEED FILE
//       lets the built-in player play a run of SECONDS and writes its replay to FILE
// Run from a folder holding the game's assets/ (the repository's root).
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/Autoplay.h"
#include "engine/Engine.h"
#include "engine/services/KeyValueStore.h"
#include "game/items/TimeServiceSettings.h"
#include "game/run/GameManager.h"
#include "game/scenes/Scenes.h"
#include "platform/shared/SimulatedAdNetwork.h"
#include "replay/Recorder.h"
#include "replay/Verifier.h"

namespace {

int Verify(const std::string& path) {
  std::string error;
  const auto bytes = replay::ReadFile(path, error, replay::Limits{}.maxBytes, true);
  if (!bytes) {
    std::cerr << "norrik_verify: " << error << "\n";
    return 2;
  }
  const replay::Verdict v = replay::Verify(*bytes);
  if (v.status == replay::Verdict::Status::Refused || v.status == replay::Verdict::Status::OtherVersion) {
    std::cerr << "norrik_verify: " << path << ": " << v.reason << "\n";
    return 2;
  }
  std::cout << v.reached.ToJson() << std::endl;
  if (v.status == replay::Verdict::Status::Mismatch) {
    std::cerr << "norrik_verify: " << path << " does not play to its digest: " << v.reason << "\n";
    return 1;
  }
  return 0;
}

int Record(double seconds, uint32_t seed, const std::string& path) {
  auto prefs = eng::MakeMemoryStore();
  plat::SimulatedAdNetwork::Config ac;
  ac.worker = false;
  plat::SimulatedAdNetwork ads(ac);
  game::TimeServiceSettings timeService;
  eng::Engine engine(seed, prefs.get());
  eng::World& world = engine.world();
  world.log.SetSink([](const std::string&) {});
  world.SetService<eng::AdNetwork>(&ads);
  world.SetService<game::TimeServiceSettings>(&timeService);
  replay::Recorder recorder(engine, {replay::AdSettingsOf(int(ac.fill), int(ac.order), ac.duration,
                                                          ac.loadDelay, ac.rewardAfterClose),
                                     ""});
  game::RegisterScenes(world);
  game::GameManager::OnBeforeSceneLoadRuntimeMethod(*prefs);
  world.scenes.LoadScene("LoadingScene");
  engine.Step(0.0f, false);
  app::Autoplay bot(engine);
  for (long i = 0; i < long(seconds * 60); ++i) {
    bot.BeforeFrame();
    engine.Step(eng::Engine::kStep, false);
  }
  std::string error;
  if (!recorder.Save(path, error)) {
    std::cerr << "norrik_verify: " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "verify" && argc == 3) return Verify(argv[2]);
  if (mode == "record" && argc == 5)
    return Record(std::atof(argv[2]), uint32_t(std::strtoul(argv[3], nullptr, 10)), argv[4]);
  std::cerr << "usage: norrik_verify verify FILE | record SECONDS SEED FILE\n";
  return 2;
}
