#pragma once
#include <string>

#include "app/SessionPlatform.h"

namespace web {

// The browser's pieces: preferences, saved games, achievements and the analytics queue in the page's
// persistent storage, web requests through the page's fetch; nothing runs on a worker thread, so the
// page needs no cross-origin isolation and runs from any static host.
class WebPlatform final : public app::SessionPlatform {
 public:
  explicit WebPlatform(std::string prefix = "norrik.") : prefix_(std::move(prefix)) {}
  std::unique_ptr<eng::KeyValueStore> OpenStore(const app::GameSession::Config& config, LogFn log) override;
  std::shared_ptr<eng::HttpClient> MakeHttp(eng::MainThreadQueue& queue) override;
  std::unique_ptr<eng::Analytics> MakeAnalytics(const app::GameSession::Config& config, eng::HttpClient* http,
                                                LogFn log) override;
  std::shared_ptr<eng::GameServices> MakeServices(const app::GameSession::Config& config,
                                                  eng::World& world) override;

 private:
  std::string prefix_;  // of every storage slot the game uses
};

}  // namespace web
