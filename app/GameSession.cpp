#include "app/GameSession.h"

#include <iostream>

#include "app/GhostRun.h"
#include "app/SessionPlatform.h"
#include "game/run/GameManager.h"
#include "game/scenes/Scenes.h"
#include "replay/Verifier.h"

namespace app {

GameSession::GameSession(const Config& config, std::shared_ptr<SessionPlatform> platform)
    : platform_(std::move(platform)) {
  auto logLine = [echo = config.echoLog](const std::string& line) {
    if (echo) std::cerr << line << '\n';
  };
  closingLog_ = logLine;
  // Store messages from before the engine exists wait for its log, so the driver sees them too.
  std::vector<std::string> early;
  storeLog_ = std::make_shared<std::function<void(const std::string&)>>(
      [&early](const std::string& line) { early.push_back(line); });
  if (!config.dataDir.empty() && !config.sandboxed) {
    prefs_ = platform_->OpenStore(config, [relay = storeLog_](const std::string& line) { (*relay)(line); });
    if (!prefs_) dataDirInUse_ = true;
  }
  if (!prefs_) prefs_ = eng::MakeMemoryStore();
  engine_ = std::make_unique<eng::Engine>(config.seed, prefs_.get());
  world().log.SetSink(logLine);
  world().log.SetVerbose(config.verbose);
  for (const std::string& line : early) world().log.Info(line);
  *storeLog_ = [this](const std::string& line) { world().log.Info(line); };
  if (dataDirInUse_) return;  // no scene, no web request: the caller only reports and stops
  http_ = config.http ? config.http : platform_->MakeHttp(world().mainThread);
  world().SetService<eng::HttpClient>(http_.get());
  ads_ = std::make_unique<plat::SimulatedAdNetwork>(config.ads);
  world().SetService<eng::AdNetwork>(ads_.get());
  // The analytics worker's lines reach the log through the main thread, as every other line does.
  if (!config.sandboxed)
    analytics_ = platform_->MakeAnalytics(config, http_.get(),
                                          [q = &world().mainThread, w = &world()](const std::string& line) {
                                            q->Post([w, line] { w->log.Info(line); });
                                          });
  world().SetService<eng::Analytics>(analytics_.get());
  services_ = config.sandboxed      ? nullptr
              : config.gameServices ? config.gameServices
                                    : platform_->MakeServices(config, world());
  world().SetService<eng::GameServices>(services_.get());
  world().SetService<GameSession>(this);  // the leaderboard's places play their ghost runs here
  account_ = dynamic_cast<eng::OnlineAccount*>(services_.get());
  world().SetService<eng::OnlineAccount>(account_);
  timeService_.url = config.timeServiceUrl;
  world().SetService<game::TimeServiceSettings>(&timeService_);
  if (config.record) {
    recorder_ = std::make_unique<replay::Recorder>(
        *engine_, replay::Recorder::Config{AdSettings(config.ads), config.dataDir});
    world().SetService<game::ReplayKeeper>(recorder_.get());
  }
  game::RegisterScenes(world());
  game::GameManager::OnBeforeSceneLoadRuntimeMethod(*prefs_);
  world().scenes.LoadScene("LoadingScene");  // which lets "Game" in once the first sign-in has answered
  engine_->Step(0.0f);                       // the scene is built at the end of this first frame
}

replay::StartState GameSession::AdSettings(const plat::SimulatedAdNetwork::Config& ads) {
  return replay::AdSettingsOf(int(ads.fill), int(ads.order), ads.duration, ads.loadDelay,
                              ads.rewardAfterClose);
}

void GameSession::StepFixed(bool present) {
  if (ghost_) {
    ghost_->Step(present);
    if (ghost_->finished()) EndGhost();
    return;
  }
  engine_->Step(kFixedFrame, present);
  ads_->WaitIdle();
}

void GameSession::QueueInput(const eng::InputEvent& e) {
  if (!ghost_) return engine_->QueueInput(e);
  if (e.kind == eng::InputEvent::Kind::KeyDown && (e.key == "Escape" || e.key == "AndroidBack")) EndGhost();
}

eng::Engine& GameSession::shownEngine() {
  return ghost_ ? ghost_->engine() : *engine_;
}

bool GameSession::PlayGhost(const std::vector<uint8_t>& replay, const std::string& name) {
  std::string error;
  std::unique_ptr<GhostRun> g = GhostRun::Start(replay, name, *engine_, platform_, error);
  if (!g) {
    world().log.Info("Ghost run: the replay of " + name + " cannot be played: " + error);
    return false;
  }
  // The game waits meanwhile: its steps (and the run being recorded) go on where they stopped.
  world().log.Info("Ghost run: playing the run of " + name + " (" + std::to_string(g->steps()) + " steps)");
  ghost_ = std::move(g);
  return true;
}

void GameSession::EndGhost() {
  if (!ghost_) return;
  ghost_.reset();
  world().log.Info("Ghost run: back to the leaderboard");
  if (services_) services_->ShowLeaderboardUI();
}

bool GameSession::StepUntilScene(const std::string& name, float maxSeconds) {
  for (long i = 0; i < long(maxSeconds / kFixedFrame) && world().scenes.activeSceneName() != name; ++i)
    StepFixed();
  return world().scenes.activeSceneName() == name;
}

GameSession::~GameSession() {
  ghost_.reset();
  world().SetService<GameSession>(nullptr);
  world().SetService<game::ReplayKeeper>(nullptr);
  recorder_.reset();
  world().SetService<eng::Analytics>(nullptr);
  analytics_.reset();  // before the web client it uploads through; keeps what is left for the next launch
  world().SetService<eng::OnlineAccount>(nullptr);
  world().SetService<eng::GameServices>(nullptr);
  services_.reset();  // finishes its file work before the world goes
  world().SetService<eng::HttpClient>(nullptr);
  http_.reset();  // stops the web worker before the queue it posts to goes
  world().SetService<eng::AdNetwork>(nullptr);
  ads_.reset();
  engine_.reset();
  // The store's last messages (changes it could not save) have no game log left to go to.
  *storeLog_ = closingLog_;
  prefs_.reset();
}

}  // namespace app
