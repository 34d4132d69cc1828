#include "app/GameSession.h"

#include <iostream>

#include "game/run/GameManager.h"
#include "game/scenes/Scenes.h"
#include "game/services/ServiceIds.h"
#include "platform/CurlHttpClient.h"
#include "platform/LocalGameServices.h"
#include "platform/SqliteStore.h"

namespace app {

namespace {
std::shared_ptr<eng::GameServices> MakeLocalServices(const GameSession::Config& config, eng::World& world) {
  plat::LocalGameServices::Config c;
  c.folder = !config.cloudFolder.empty() ? config.cloudFolder
             : !config.dataDir.empty()   ? config.dataDir + "/cloud"
                                         : std::string();
  if (c.folder.empty()) return nullptr;
  if (!plat::LocalGameServices::ParseSignIn(config.signIn, c.signIn))
    world.log.Info("Game services: unknown sign-in outcome '" + config.signIn + "'; signing in");
  const game::ServiceIds& ids = game::ServiceIds::Game();
  c.leaderboardTitle = ids.leaderboardTitle;
  c.achievementCount = ids.achievements.size();
  for (const auto& a : ids.achievements) {
    c.titles[a.android] = a.title;
    c.titles[a.ios] = a.title;
  }
  return std::make_shared<plat::LocalGameServices>(std::move(c), world);
}
}  // namespace

GameSession::GameSession(const Config& config) {
  auto logLine = [echo = config.echoLog](const std::string& line) {
    if (echo) std::cerr << line << '\n';
  };
  closingLog_ = logLine;
  // Store messages from before the engine exists wait for its log, so the driver sees them too.
  std::vector<std::string> early;
  plat::SqliteStore* file = nullptr;
  if (!config.dataDir.empty()) {
    auto store =
        plat::SqliteStore::Open(config.dataDir, [&early](const std::string& line) { early.push_back(line); });
    file = store.get();
    if (store)
      prefs_ = std::move(store);
    else
      dataDirInUse_ = true;
  }
  if (!prefs_) prefs_ = eng::MakeMemoryStore();
  game::GameManager::ResetProcessState();
  engine_ = std::make_unique<eng::Engine>(config.seed, prefs_.get());
  world().log.SetSink(logLine);
  for (const std::string& line : early) world().log.Info(line);
  if (file) file->SetLog([this](const std::string& line) { world().log.Info(line); });
  if (dataDirInUse_) return;  // no scene, no web request: the caller only reports and stops
  http_ = config.http ? config.http : std::make_shared<plat::CurlHttpClient>(world().mainThread);
  world().SetService<eng::HttpClient>(http_.get());
  ads_ = std::make_unique<plat::SimulatedAdNetwork>(config.ads);
  world().SetService<eng::AdNetwork>(ads_.get());
  plat::AnalyticsUploader::Config ac;
  ac.endpoint = config.analyticsEndpoint;
  ac.token = config.analyticsToken;
  ac.dataDir = config.dataDir;
  // The worker's lines reach the log through the main thread, as every other line does.
  analytics_ = std::make_unique<plat::AnalyticsUploader>(ac, http_.get(), [q = &world().mainThread, w = &world()](
                                                                              const std::string& line) {
    q->Post([w, line] { w->log.Info(line); });
  });
  world().SetService<eng::Analytics>(analytics_.get());
  services_ = config.gameServices ? config.gameServices : MakeLocalServices(config, world());
  world().SetService<eng::GameServices>(services_.get());
  timeService_.url = config.timeServiceUrl;
  world().SetService<game::TimeServiceSettings>(&timeService_);
  game::RegisterScenes(world());
  game::GameManager::OnBeforeSceneLoadRuntimeMethod(*prefs_);
  world().scenes.LoadScene("LoadingScene");  // which lets "Game" in once the first sign-in has answered
  engine_->Step(0.0f);  // the scene is built at the end of this first frame
}

void GameSession::StepFixed() {
  engine_->Step(kFixedFrame);
  ads_->WaitIdle();
}

bool GameSession::StepUntilScene(const std::string& name, float maxSeconds) {
  for (long i = 0; i < long(maxSeconds / kFixedFrame) && world().scenes.activeSceneName() != name; ++i) StepFixed();
  return world().scenes.activeSceneName() == name;
}

GameSession::~GameSession() {
  world().SetService<eng::Analytics>(nullptr);
  analytics_.reset();  // before the web client it uploads through; keeps what is left for the next launch
  world().SetService<eng::GameServices>(nullptr);
  services_.reset();  // finishes its file work before the world goes
  world().SetService<eng::HttpClient>(nullptr);
  http_.reset();  // stops the web worker before the queue it posts to goes
  world().SetService<eng::AdNetwork>(nullptr);
  ads_.reset();
  engine_.reset();
  // The store's last messages (changes it could not save) have no game log left to go to.
  if (auto* file = dynamic_cast<plat::SqliteStore*>(prefs_.get())) file->SetLog(closingLog_);
  prefs_.reset();
}

}  // namespace app
