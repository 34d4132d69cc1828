#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "engine/services/HttpClient.h"

namespace plat {

// Web requests through libcurl on one worker thread (curl's multi interface, so slow requests do not hold
// up others). HTTPS certificates and host names are verified; only http and https URLs are accepted,
// never one holding a user name or password; redirects are not followed. Each answer is posted to the
// main-thread queue given at construction. Destroying the client stops the worker; requests still in flight
// are dropped unanswered.
class CurlHttpClient final : public eng::HttpClient {
 public:
  explicit CurlHttpClient(eng::MainThreadQueue& mainThread);
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  void Send(eng::HttpRequest request, Callback onDone) override;
  int inFlight() const override { return inFlight_; }

 private:
  struct Transfer;
  void Run();
  void StartPending();
  void FinishDone();

  eng::MainThreadQueue& mainThread_;
  void* multi_ = nullptr;  // CURLM*, kept out of the header so only this file sees curl
  std::mutex mutex_;
  std::vector<std::unique_ptr<Transfer>> pending_;  // sent, not yet handed to curl
  std::vector<std::unique_ptr<Transfer>> active_;   // worker thread only
  std::atomic<bool> stop_{false};
  std::atomic<int> inFlight_{0};
  std::thread worker_;
};

}  // namespace plat
