#pragma once
#include <memory>

#include "engine/core/MainThreadQueue.h"
#include "engine/services/HttpClient.h"

namespace plat {

// Web requests in the browser, through emscripten's fetch (the page's own XMLHttpRequest): asynchronous,
// on the page's thread, with no worker. Only http and https URLs are accepted; the browser checks
// certificates and cross-origin rules. Each answer is posted to the main-thread queue given at construction,
// so it reaches the game between frames as on the desktop. Destroying the client drops the answers of
// requests still in flight.
class FetchHttpClient final : public eng::HttpClient {
 public:
  explicit FetchHttpClient(eng::MainThreadQueue& mainThread);
  ~FetchHttpClient() override;
  FetchHttpClient(const FetchHttpClient&) = delete;
  FetchHttpClient& operator=(const FetchHttpClient&) = delete;

  void Send(eng::HttpRequest request, Callback onDone) override;
  int inFlight() const override { return state_->inFlight; }

  struct State {
    eng::MainThreadQueue* mainThread;
    bool alive = true;
    int inFlight = 0;
  };

 private:
  std::shared_ptr<State> state_;
};

}  // namespace plat
