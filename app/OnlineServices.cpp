#include "app/OnlineServices.h"

#include "engine/core/World.h"
#include "engine/services/KeyValueStore.h"
#include "game/services/ServiceIds.h"

namespace app {

plat::ServerGameServices::Config ServerServicesConfig(const GameSession::Config& config, eng::World& world) {
  plat::ServerGameServices::Config c;
  c.url = config.gameServicesUrl;
  // The desktop and the browser use the ids the game has on phones with Play Games.
  const game::ServiceIds& ids = game::ServiceIds::Game();
  c.leaderboardId = ids.leaderboardAndroid;
  c.leaderboardAliases = {ids.leaderboardIos};
  for (const game::ServiceIds::Achievement& a : ids.achievements)
    c.milestones.push_back({a.android, a.ios, a.title, a.followers});
  c.followers = [&world] { return int64_t(world.prefs().GetInt("gem", 0)); };
  return c;
}

}  // namespace app
