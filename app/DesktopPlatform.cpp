/*
 * Builds the desktop's implementation of each service a GameSession asks for. The session calls
 * these in a fixed order: the store first, before the engine exists, then the web client, the
 * analytics and the game services, the last two using the web client. MakeServices chooses between
 * the game's server, a local folder and no services at all. Several of the objects keep borrowed
 * references to the world or the web client, so they must be destroyed before those, as
 * GameSession's destructor does.
 */
#include "app/DesktopPlatform.h"

#include "app/OnlineServices.h"
#include "engine/io/FileRead.h"
#include "engine/io/FileWrite.h"
#include "game/services/ServiceIds.h"
#include "platform/desktop/AnalyticsUploader.h"
#include "platform/desktop/CurlHttpClient.h"
#include "platform/desktop/LocalGameServices.h"
#include "platform/desktop/SqliteStore.h"
#include "platform/desktop/TimerThread.h"

namespace app {

// GameSession reads a null result as the data folder being held by another game: it falls back to
// a memory store and starts no scene.
std::unique_ptr<eng::KeyValueStore> DesktopPlatform::OpenStore(const GameSession::Config& config, LogFn log) {
  return plat::SqliteStore::Open(config.dataDir, std::move(log));
}

std::shared_ptr<eng::HttpClient> DesktopPlatform::MakeHttp(eng::MainThreadQueue& queue) {
  return std::make_shared<plat::CurlHttpClient>(queue);
}

// `http` is borrowed, so the uploader has to go before the web client. The data folder is passed
// too, as events go to a file there when the endpoint is empty.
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
  if (!config.gameServicesUrl.empty()) {
    // Found only if the web client was registered with the world beforehand, which GameSession
    // does before it calls here.
    eng::HttpClient* http = world.GetService<eng::HttpClient>();
    // An unusable address or a missing client is logged but not fatal: control falls through to
    // the local services below.
    if (!plat::ServerGameServices::AcceptableUrl(config.gameServicesUrl) || !http) {
      world.log.Info(
          "Game services: the server address must be https (http only to this machine); playing on the "
          "local services");
    } else {
      plat::ServerGameServices::Config c = ServerServicesConfig(config, world);
      // The device id lives in the data folder; without one (tests) it lasts for this launch.
      const std::string file =
          config.dataDir.empty() ? std::string() : config.dataDir + "/" + kServerStateFile;
      // The device id signs in as the account: the file is readable by this user alone.
      c.loadState = [file, &world]() -> std::optional<std::string> {
        // No text comes back in three cases: no file path, no file yet, or a failed read. Only the
        // last is logged, since a missing file is normal on a first launch.
        std::string text, why;
        if (file.empty()) return std::nullopt;
        const eng::FileRead r = eng::ReadWholeFile(file, {.cap = kServerStateCap}, text, &why);
        if (r == eng::FileRead::Ok) return text;
        if (r != eng::FileRead::Missing) world.log.Info("Game server: " + why);
        return std::nullopt;
      };
      c.saveState = [file, &world](const std::string& text) {
        std::string error;
        // With no path there is nothing to write, and that counts as saved; false is kept for a
        // write that really failed.
        if (file.empty() || eng::ReplaceFile(file, text, error, 0600)) return true;
        world.log.Info("Game server: " + error);
        return false;
      };
      // Shared because a std::function must be copyable. The lambda holds the only lasting
      // reference, so the timer lives as long as the services' copy of `after`.
      auto timer = std::make_shared<plat::TimerThread>();
      c.after = [timer](double seconds, std::function<void()> fn) { timer->After(seconds, std::move(fn)); };
      return std::make_shared<plat::ServerGameServices>(std::move(c), world, *http);
    }
  }
  plat::LocalGameServices::Config c;
  c.folder = !config.cloudFolder.empty() ? config.cloudFolder
             : !config.dataDir.empty()   ? config.dataDir + "/cloud"
                                         : std::string();
  // An explicit cloud folder wins, then "cloud" inside the data folder: "save" gives "save/cloud".
  // With neither, the session runs without game services, and its callers have to allow for null.
  if (c.folder.empty()) return nullptr;
  if (!plat::LocalGameServices::ParseSignIn(config.signIn, c.signIn))
    world.log.Info("Game services: unknown sign-in outcome '" + config.signIn + "'; signing in");
  const game::ServiceIds& ids = game::ServiceIds::Game();
  c.leaderboardTitle = ids.leaderboardTitle;
  // Only the milestones and followers are taken from the server's settings, so both kinds of
  // services work from the same lists.
  const plat::ServerGameServices::Config online = ServerServicesConfig(config, world);
  c.milestones = online.milestones;
  c.followers = online.followers;
  return std::make_shared<plat::LocalGameServices>(std::move(c), world);
}

// A session made without naming its platform (the desktop entry, tests, tools) runs on the desktop's.
GameSession::GameSession(const Config& config) : GameSession(config, std::make_shared<DesktopPlatform>()) {}

}  // namespace app
