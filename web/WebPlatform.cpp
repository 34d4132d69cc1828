/*
 * Supplies the game session with its browser-backed store, HTTP client, analytics and game
 * services. Stored data is kept apart by one shared prefix, which goes into the store's name, the
 * analytics and both kinds of game services. The services come last in the chain: they look up the
 * HTTP client in the world, so it must be registered there before they are made, or the browser's
 * own services are chosen.
 */
#include "web/WebPlatform.h"

#include <emscripten.h>

#include "app/OnlineServices.h"
#include "engine/core/World.h"
#include "game/services/ServiceIds.h"
#include "platform/web/BrowserStorage.h"
#include "platform/web/FetchHttpClient.h"
#include "platform/web/WebAnalytics.h"
#include "platform/web/WebGameServices.h"
#include "platform/web/WebStore.h"

namespace web {

namespace {
// Takes ownership of the heap-allocated function, so it is freed after the call; each pointer may
// be scheduled only once.
void RunLater(void* arg) {
  std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(arg));
  (*fn)();
}
}  // namespace

std::unique_ptr<eng::KeyValueStore> WebPlatform::OpenStore(const app::GameSession::Config& config,
                                                           LogFn log) {
  // With the prefix "norrik." and dataDir "prefs" the store opens as "norrik.prefs".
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

std::shared_ptr<eng::GameServices> WebPlatform::MakeServices(const app::GameSession::Config& config,
                                                             eng::World& world) {
  eng::HttpClient* http = world.GetService<eng::HttpClient>();
  if (!config.gameServicesUrl.empty() && plat::ServerGameServices::AcceptableUrl(config.gameServicesUrl) &&
      http) {
    plat::ServerGameServices::Config c = app::ServerServicesConfig(config, world);
    // The device id lives in the page's storage, beside the preferences.
    const std::string slot = prefix_ + "server";
    // The slot name is captured by value because these callbacks outlive this function.
    c.loadState = [slot] { return plat::BrowserStorage::Read(slot).value; };
    c.saveState = [slot](const std::string& text) { return plat::BrowserStorage::Write(slot, text); };
    c.after = [](double seconds, std::function<void()> fn) {
      // Whole milliseconds, the rest cut off: 1.5 seconds becomes 1500. RunLater deletes the copy
      // made here.
      emscripten_async_call(&RunLater, new std::function<void()>(std::move(fn)), int(seconds * 1000.0));
    };
    return std::make_shared<plat::ServerGameServices>(std::move(c), world, *http);
  }
  // An empty address is a normal choice of the browser's services, so it logs nothing.
  if (!config.gameServicesUrl.empty())
    world.log.Info(
        "Game services: the server address must be https (http only to this machine); playing on the "
        "services of this browser");
  plat::WebGameServices::Config c;
  c.prefix = prefix_;
  const game::ServiceIds& ids = game::ServiceIds::Game();
  c.leaderboardTitle = ids.leaderboardTitle;
  // Built here just for its milestones and followers, so both kinds of services work from the same
  // lists.
  const plat::ServerGameServices::Config online = app::ServerServicesConfig(config, world);
  c.milestones = online.milestones;
  c.followers = online.followers;
  return std::make_shared<plat::WebGameServices>(std::move(c), world);
}

}  // namespace web
