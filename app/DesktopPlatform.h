#pragma once
#include "app/SessionPlatform.h"

namespace app {

// The desktop's pieces: preferences in SQLite, web requests through libcurl, analytics uploaded by a
// worker thread, and the game services on a local cloud folder, or on the game's server when one is set.
class DesktopPlatform final : public SessionPlatform {
 public:
  // In the data folder: the device id the game server knows this machine by, and what waits to be sent.
  static constexpr const char* kServerStateFile = "game-server.json";
  static constexpr size_t kServerStateCap = 4 * 1024 * 1024;  // what waits to be sent holds saved games

  std::unique_ptr<eng::KeyValueStore> OpenStore(const GameSession::Config& config, LogFn log) override;
  std::shared_ptr<eng::HttpClient> MakeHttp(eng::MainThreadQueue& queue) override;
  std::unique_ptr<eng::Analytics> MakeAnalytics(const GameSession::Config& config, eng::HttpClient* http,
                                                LogFn log) override;
  std::shared_ptr<eng::GameServices> MakeServices(const GameSession::Config& config,
                                                  eng::World& world) override;
};

}  // namespace app
