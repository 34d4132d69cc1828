#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engine/services/Analytics.h"
#include "engine/services/HttpClient.h"

namespace plat {

// Analytics events, queued at once and delivered by a worker thread: in batches POSTed as JSON to the
// configured endpoint (HTTPS; plain HTTP only to this machine), with the project token as a bearer header,
// or, with no endpoint, appended to a local JSON-lines file. A failed upload keeps its batch and tries again
// later, waiting longer each time. Events still queued at a normal exit are written to a queue file in the
// data folder and sent first at the next launch; that file is rewritten as they go out and removed once they all
// have, never before, so a crash loses none of them. The token never appears in the log.
class AnalyticsUploader final : public eng::Analytics {
 public:
  struct Config {
    std::string endpoint;  // empty: the local file
    std::string token;
    std::string dataDir;  // where the local file and the queue file live; empty: no files (tests)
    size_t batchSize = 20;
    double flushSeconds = 2.0;      // a partial batch goes out after this long
    double requestTimeout = 10.0;   // seconds
    double maxRetrySeconds = 60.0;  // longest wait between failed uploads
  };
  static constexpr const char* kLocalFile = "analytics.jsonl";
  static constexpr const char* kQueueFile = "analytics-queue.jsonl";
  // A queue file larger than this is not read (about 40,000 events: weeks offline).
  static constexpr size_t kMaxQueueFileBytes = 16 * 1024 * 1024;

  using LogFn = std::function<void(const std::string&)>;  // called on the worker thread
  // Without an http client (or with an endpoint that is not an acceptable URL) events go to the local file;
  // the reason is logged once.
  AnalyticsUploader(Config config, eng::HttpClient* http, LogFn log);
  // Stops the worker; what is left goes to the local file (no endpoint) or is kept in the queue file.
  ~AnalyticsUploader() override;
  AnalyticsUploader(const AnalyticsUploader&) = delete;
  AnalyticsUploader& operator=(const AnalyticsUploader&) = delete;

  void Track(const std::string& event, const nlohmann::ordered_json& properties) override;
  size_t sentCount() const override { return sent_; }
  size_t queuedCount() const override;
  bool uploading() const { return !config_.endpoint.empty(); }

  // Accepts https URLs, and http to localhost / 127.0.0.1 / [::1].
  static bool AcceptableEndpoint(const std::string& url);

 private:
  void Run();
  bool Upload(const std::deque<std::string>& batch);
  bool AppendLocal(const std::deque<std::string>& batch);  // false when the file could not take them
  void LoadQueueFile();
  // Replaces the queue file with `events` (removes it when there are none).
  void SaveQueueFile(const std::deque<std::string>& events);

  Config config_;
  eng::HttpClient* http_;
  LogFn log_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> queue_;  // serialised events, oldest first; a batch in flight stays at the front
  size_t fromQueueFile_ = 0;       // events at the front of queue_ that the queue file still holds
  long nextId_ = 0;
  bool stop_ = false;
  std::atomic<size_t> sent_{0};
  std::thread worker_;
};

}  // namespace plat
