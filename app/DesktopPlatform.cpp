#include "app/DesktopPlatform.h"

#include "game/services/ServiceIds.h"
#include "platform/AnalyticsUploader.h"
#include "platform/CurlHttpClient.h"
#include "platform/LocalGameServices.h"
#include "platform/SqliteStore.h"

namespace app {

std::unique_ptr<eng::KeyValueStore> DesktopPlatform::OpenStore(const GameSession::Config& config, LogFn log) {
  return plat::SqliteStore::Open(config.dataDir, std::move(log));
}

std::shared_ptr<eng::HttpClient> DesktopPlatform::MakeHttp(eng::MainThreadQueue& queue) {
  return std::make_shared<plat::CurlHttpClient>(queue);
}

std::unique_ptr<eng::Analytics> DesktopPlatform::MakeAnalytics(const GameSession::Config& config,
                                                               eng::HttpClient* http, LogFn log) {
  plat::AnalyticsUploader::Config ac;
  ac.endpoint = config.analyticsEndpoint;
  ac.token = config.analyticsToken;
  ac.dataDir = config.dataDir;
  return std::make_unique<plat::AnalyticsUploader>(ac, http, std::move(log));
}

std::shared_ptr<eng::GameServices> DesktopPlatform::MakeServices(const GameSession::Config& config,
                                                                 eng::World& world) {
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
  c.titles = ids.TitlesById();
  return std::make_shared<plat::LocalGameServices>(std::move(c), world);
}

// A session made without naming its platform (the desktop entry, tests, tools) runs on the desktop's.
GameSession::GameSession(const Config& config) : GameSession(config, std::make_shared<DesktopPlatform>()) {}

}  // namespace app
