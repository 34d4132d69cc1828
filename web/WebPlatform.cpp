#include "web/WebPlatform.h"

#include "game/services/ServiceIds.h"
#include "platform/web/FetchHttpClient.h"
#include "platform/web/WebAnalytics.h"
#include "platform/web/WebGameServices.h"
#include "platform/web/WebStore.h"

namespace web {

std::unique_ptr<eng::KeyValueStore> WebPlatform::OpenStore(const app::GameSession::Config& config, LogFn log) {
  return plat::WebStore::Open(prefix_ + config.dataDir, std::move(log));
}

std::shared_ptr<eng::HttpClient> WebPlatform::MakeHttp(eng::MainThreadQueue& queue) {
  return std::make_shared<plat::FetchHttpClient>(queue);
}

std::unique_ptr<eng::Analytics> WebPlatform::MakeAnalytics(const app::GameSession::Config& config,
                                                           eng::HttpClient* http, LogFn log) {
  plat::WebAnalytics::Config c;
  c.endpoint = config.analyticsEndpoint;
  c.token = config.analyticsToken;
  c.prefix = prefix_;
  return std::make_unique<plat::WebAnalytics>(std::move(c), http, std::move(log));
}

std::shared_ptr<eng::GameServices> WebPlatform::MakeServices(const app::GameSession::Config&, eng::World& world) {
  plat::WebGameServices::Config c;
  c.prefix = prefix_;
  const game::ServiceIds& ids = game::ServiceIds::Game();
  c.leaderboardTitle = ids.leaderboardTitle;
  c.achievementCount = ids.achievements.size();
  c.titles = ids.TitlesById();
  return std::make_shared<plat::WebGameServices>(std::move(c), world);
}

}  // namespace web
