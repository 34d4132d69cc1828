#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/GameSession.h"

namespace eng {
class Analytics;
class GameServices;
class HttpClient;
class KeyValueStore;
class MainThreadQueue;
class World;
}  // namespace eng

namespace app {

// The outside pieces a session runs on, made by the entry point's platform: the desktop's (SQLite, libcurl,
// the local cloud folder) or the browser's. The session owns what they make and tears it down in order.
class SessionPlatform {
 public:
  using LogFn = std::function<void(const std::string&)>;
  virtual ~SessionPlatform() = default;
  // The stored preferences of `config.dataDir` (never empty here); null when another game holds them.
  // `log` takes the store's lines for as long as the store lives.
  virtual std::unique_ptr<eng::KeyValueStore> OpenStore(const GameSession::Config& config, LogFn log) = 0;
  // Web requests whose answers arrive through `queue`.
  virtual std::shared_ptr<eng::HttpClient> MakeHttp(eng::MainThreadQueue& queue) = 0;
  // Analytics delivering through `http`; `log` may be called from any thread.
  virtual std::unique_ptr<eng::Analytics> MakeAnalytics(const GameSession::Config& config,
                                                        eng::HttpClient* http, LogFn log) = 0;
  // The game services, or null when the platform has none.
  virtual std::shared_ptr<eng::GameServices> MakeServices(const GameSession::Config& config,
                                                          eng::World& world) = 0;
};

}  // namespace app
