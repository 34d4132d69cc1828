#pragma once
#include <deque>
#include <memory>
#include <string>

#include "engine/services/Analytics.h"
#include "engine/services/HttpClient.h"

namespace plat {

// Analytics in the browser, with no worker: Track queues the event (the queue is kept in the page's storage,
// so a closed tab loses nothing) and, with an endpoint, uploads batches of up to `batchSize` as JSON by POST
// through the page's web client, one batch at a time, the project token as a bearer header. A failed upload
// keeps its batch and tries again later, waiting up to a minute between tries. With no endpoint the events
// are appended to a storage slot of their own (the newest kLocalKept). The token never reaches the log.
class WebAnalytics final : public eng::Analytics {
 public:
  struct Config {
    std::string endpoint;
    std::string token;
    std::string prefix = "norrik.";
    size_t batchSize = 20;
    double maxRetrySeconds = 60.0;
  };
  static constexpr size_t kLocalKept = 500;

  using LogFn = std::function<void(const std::string&)>;
  WebAnalytics(Config config, eng::HttpClient* http, LogFn log);
  ~WebAnalytics() override;

  void Track(const std::string& event, const nlohmann::ordered_json& properties) override;
  size_t sentCount() const override { return sent_; }
  size_t queuedCount() const override { return queue_.size(); }

 private:
  void Upload();
  void SaveQueue() const;

  Config config_;
  eng::HttpClient* http_;
  LogFn log_;
  std::deque<std::string> queue_;  // one compact JSON event each, oldest first
  size_t sent_ = 0;
  size_t uploading_ = 0;  // events of the batch in flight
  bool waiting_ = false;  // a retry is scheduled
  double retry_ = 1.0;
  long nextId_ = 0;
  std::string launch_;
  std::shared_ptr<WebAnalytics*> self_;  // cleared on destruction; late answers and timers see null
};

}  // namespace plat
