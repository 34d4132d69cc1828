#include "app/GameSession.h"

#include <iostream>

#include "game/run/GameManager.h"
#include "game/scenes/Scenes.h"
#include "platform/CurlHttpClient.h"
#include "platform/SqliteStore.h"

namespace app {

GameSession::GameSession(const Config& config) {
  auto logLine = [echo = config.echoLog](const std::string& line) {
    if (echo) std::cerr << line << '\n';
  };
  // Store messages from before the engine exists go straight to the log sink; later ones through the log.
  if (config.dataDir.empty())
    prefs_ = eng::MakeMemoryStore();
  else
    prefs_ = plat::SqliteStore::Open(config.dataDir, logLine);
  game::GameManager::ResetProcessState();
  engine_ = std::make_unique<eng::Engine>(config.seed, prefs_.get());
  world().log.SetSink(logLine);
  http_ = config.http ? config.http : std::make_shared<plat::CurlHttpClient>(world().mainThread);
  world().SetService<eng::HttpClient>(http_.get());
  ads_ = std::make_unique<plat::SimulatedAdNetwork>(config.ads);
  world().SetService<eng::AdNetwork>(ads_.get());
  game::RegisterScenes(world());
  game::GameManager::OnBeforeSceneLoadRuntimeMethod(*prefs_);
  world().scenes.LoadScene("Game");
  engine_->Step(0.0f);  // the scene is built at the end of this first frame
}

void GameSession::StepFixed() {
  engine_->Step(kFixedFrame);
  ads_->WaitIdle();
}

GameSession::~GameSession() {
  world().SetService<eng::HttpClient>(nullptr);
  http_.reset();  // stops the web worker before the queue it posts to goes
  world().SetService<eng::AdNetwork>(nullptr);
  ads_.reset();
  engine_.reset();
  prefs_.reset();
}

}  // namespace app
