#include "app/OnlineServices.h"

#include "engine/core/World.h"
#include "engine/services/KeyValueStore.h"
#include "game/services/ServiceIds.h"
#include "game/ui/SettingsManager.h"
#include "replay/VerifierPool.h"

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
  // The best run's replay goes with the score it made; a ghost run plays a place's.
  c.replayOf = [dir = config.dataDir](int64_t score) -> std::string {
    if (dir.empty()) return {};
    std::string error;
    const auto bytes = replay::ReadFile(dir + "/best-run.nrpl", error, replay::Limits{}.maxBytes);
    const std::optional<replay::Replay> r = bytes ? replay::Decode(*bytes, error) : std::nullopt;
    if (!r || replay::LeaderboardScore(r->digest) != score) return {};
    return std::string(bytes->begin(), bytes->end());
  };
  c.playGhost = [&world](const std::vector<uint8_t>& replay, const std::string& name) {
    if (GameSession* session = world.GetService<GameSession>()) session->PlayGhost(replay, name);
  };
  c.verifiedMark = [&world] {
    const game::SettingsManager* s = world.FindObjectOfType<game::SettingsManager>(true);
    return std::string(s && s->languageIndex == 0 ? "VERIFICAT" : "VERIFIED");
  };
  return c;
}

}  // namespace app
