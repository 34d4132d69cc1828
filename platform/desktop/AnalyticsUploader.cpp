#include "platform/desktop/AnalyticsUploader.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>

#include "engine/io/FileRead.h"
#include "engine/io/FileWrite.h"
#include "engine/io/Json.h"
#include "platform/desktop/WebAddress.h"

namespace plat {

namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;

// A random prefix per launch keeps event ids unique across launches, so the service can drop a batch it
// received twice (an answer lost after the upload).
std::string LaunchId() {
  std::random_device rd;
  char buf[17];
  std::snprintf(buf, sizeof buf, "%08x%08x", rd(), rd());
  return buf;
}
}  // namespace

bool AnalyticsUploader::AcceptableEndpoint(const std::string& url) {
  // The bearer token goes with every upload: in clear only to this machine, and never to an address whose
  // user information could hide where it really goes.
  const std::optional<WebAddress> a = WebAddress::Parse(url);
  if (!a || a->userInfo) return false;
  return a->scheme == "https" || (a->scheme == "http" && a->IsThisMachine());
}

AnalyticsUploader::AnalyticsUploader(Config config, eng::HttpClient* http, LogFn log)
    : config_(std::move(config)), http_(http), log_(std::move(log)) {
  if (!config_.endpoint.empty() && !AcceptableEndpoint(config_.endpoint)) {
    log_(
        "Analytics: endpoint must be an https URL (http only to this machine), without a user name or "
        "password; events go to the local file");
    config_.endpoint.clear();
  } else if (!config_.endpoint.empty() && !http_) {
    log_("Analytics: no web client; events go to the local file");
    config_.endpoint.clear();
  }
  LoadQueueFile();
  worker_ = std::thread([this] { Run(); });
}

AnalyticsUploader::~AnalyticsUploader() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
  // With no collector the local file is the delivery: what is left goes there now; else it waits for the next
  // launch in the queue file.
  if (config_.endpoint.empty() && !config_.dataDir.empty() && AppendLocal(queue_)) {
    sent_ += queue_.size();
    queue_.clear();
  }
  // What is left replaces the queue file; with nothing left, a file still holding events from the last launch
  // goes (they are delivered by now), and none is made.
  if (!queue_.empty() || fromQueueFile_ > 0) SaveQueueFile(queue_);
}

void AnalyticsUploader::Track(const std::string& event, const nlohmann::ordered_json& properties) {
  static const std::string launch = LaunchId();
  nlohmann::ordered_json e;
  e["event"] = event;
  e["properties"] = properties.is_object() ? properties : nlohmann::ordered_json::object();
  e["time"] = long(std::time(nullptr));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    e["insert_id"] = launch + "-" + std::to_string(nextId_++);
    // Event names come from the game and the catalogue; bad UTF-8 is replaced rather than refused.
    queue_.push_back(e.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  }
  wake_.notify_all();
}

size_t AnalyticsUploader::queuedCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

void AnalyticsUploader::Run() {
  auto seconds = [](double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
  };
  double retry = 1.0;                             // seconds before the next try after a failure
  Clock::time_point backoffUntil = Clock::now();  // no upload before this after a failure
  Clock::time_point flushAt = Clock::now();       // a partial batch goes out at this time
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    if (queue_.empty()) {
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (stop_) break;
      flushAt = std::max(backoffUntil, Clock::now() + seconds(config_.flushSeconds));
    }
    wake_.wait_until(lock, flushAt, [&] {
      return stop_ || (queue_.size() >= config_.batchSize && Clock::now() >= backoffUntil);
    });
    if (stop_) break;
    const bool full = queue_.size() >= config_.batchSize && Clock::now() >= backoffUntil;
    if (!full && Clock::now() < flushAt) continue;
    const size_t n = std::min(queue_.size(), config_.batchSize);
    const std::deque<std::string> batch(queue_.begin(), queue_.begin() + long(n));
    lock.unlock();
    const bool ok = config_.endpoint.empty() ? AppendLocal(batch) : Upload(batch);
    lock.lock();
    if (ok) {
      queue_.erase(queue_.begin(), queue_.begin() + long(n));
      if (fromQueueFile_ > 0) {
        // The queue file lets go of these events only now that they are delivered: a crash before this
        // point sends them again at the next launch (their ids let the collector drop the repeats).
        fromQueueFile_ -= std::min(fromQueueFile_, n);
        const std::deque<std::string> rest(queue_.begin(), queue_.begin() + long(fromQueueFile_));
        lock.unlock();
        SaveQueueFile(rest);
        lock.lock();
      }
      sent_ += n;
      retry = 1.0;
      flushAt = Clock::now() + seconds(config_.flushSeconds);
    } else {
      backoffUntil = flushAt = Clock::now() + seconds(retry);
      retry = std::min(retry * 2.0, config_.maxRetrySeconds);
    }
  }
}

bool AnalyticsUploader::Upload(const std::deque<std::string>& batch) {
  std::string body = "{\"batch\":[";
  for (size_t i = 0; i < batch.size(); ++i) {
    if (i) body += ',';
    body += batch[i];
  }
  body += "]}";
  eng::HttpRequest r;
  r.method = "POST";
  r.url = config_.endpoint;
  r.body = std::move(body);
  r.headers = {{"Content-Type", "application/json"}};
  if (!config_.token.empty()) r.headers.push_back({"Authorization", "Bearer " + config_.token});
  r.timeoutSeconds = config_.requestTimeout;
  r.maxReplyBytes = 64 * 1024;

  // The answer comes back through the main thread; this worker waits for it (the frame never does).
  struct Answer {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    eng::HttpResponse response;
  };
  auto answer = std::make_shared<Answer>();
  http_->Send(std::move(r), [answer](eng::HttpResponse resp) {
    std::lock_guard<std::mutex> l(answer->m);
    answer->response = std::move(resp);
    answer->done = true;
    answer->cv.notify_all();
  });
  std::unique_lock<std::mutex> l(answer->m);
  const auto limit = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(config_.requestTimeout + 5.0));
  while (!answer->done) {
    {
      std::lock_guard<std::mutex> s(mutex_);
      if (stop_) return false;  // leaving: the batch stays queued
    }
    if (answer->cv.wait_until(l, std::min(limit, Clock::now() + std::chrono::milliseconds(100))) ==
            std::cv_status::timeout &&
        Clock::now() >= limit) {
      log_("Analytics: upload of " + std::to_string(batch.size()) + " events got no answer; kept for later");
      return false;
    }
  }
  const eng::HttpResponse& resp = answer->response;
  if (resp.ok()) return true;
  log_("Analytics: upload of " + std::to_string(batch.size()) + " events failed (" +
       (resp.networkError ? resp.error : "HTTP " + std::to_string(resp.status)) + "); kept for later");
  return false;
}

bool AnalyticsUploader::AppendLocal(const std::deque<std::string>& batch) {
  if (config_.dataDir.empty()) return true;
  std::error_code ec;
  fs::create_directories(config_.dataDir, ec);
  std::string lines;
  for (const std::string& e : batch) lines += e + '\n';
  std::string error;
  if (eng::AppendToFile((fs::path(config_.dataDir) / kLocalFile).string(), lines, error)) return true;
  log_("Analytics: " + error);
  return false;
}

void AnalyticsUploader::LoadQueueFile() {
  if (config_.dataDir.empty()) return;
  const fs::path path = fs::path(config_.dataDir) / kQueueFile;
  std::string text, why;
  const eng::FileRead read = eng::ReadWholeFile(path.string(), {.cap = kMaxQueueFileBytes}, text, &why);
  if (read == eng::FileRead::Missing) return;
  if (read != eng::FileRead::Ok) {
    log_("Analytics: " + why + "; not read");
    return;
  }
  std::istringstream in(text);
  std::string line;
  size_t kept = 0;
  while (std::getline(in, line)) {
    if (line.empty() || !eng::JsonDepthWithin(line) || !nlohmann::ordered_json::accept(line))
      continue;  // a torn last line is dropped
    queue_.push_back(line);
    ++kept;
  }
  // The file stays until these events are delivered; one with none left to send goes now.
  fromQueueFile_ = kept;
  if (!kept) {
    std::error_code ec;
    fs::remove(path, ec);
  }
  if (kept) log_("Analytics: " + std::to_string(kept) + " events from the last launch queued again");
}

void AnalyticsUploader::SaveQueueFile(const std::deque<std::string>& events) {
  if (config_.dataDir.empty()) return;
  std::error_code ec;
  const fs::path path = fs::path(config_.dataDir) / kQueueFile;
  if (events.empty()) {
    fs::remove(path, ec);
    if (ec) log_("Analytics: cannot remove " + path.string() + " (" + ec.message() + ")");
    return;
  }
  fs::create_directories(config_.dataDir, ec);
  std::string lines;
  for (const std::string& e : events) lines += e + '\n';
  std::string error;
  if (!eng::ReplaceFile(path.string(), lines, error))
    log_("Analytics: cannot keep " + std::to_string(events.size()) + " unsent events in " + path.string() +
         " (" + error + ")");
}

}  // namespace plat
