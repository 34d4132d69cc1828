/*
 * Queues events as JSON text, keeps the queue in browser storage and posts it in batches, oldest
 * first. Track appends, saves and calls Upload, which sends one batch at a time; a success removes
 * that batch and starts the next, a failure waits and tries again. Without an endpoint or a
 * client, events move to a capped local list instead. Replies and timers reach the object through
 * a shared pointer cell that the destructor clears.
 */
#include "platform/web/WebAnalytics.h"

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <ctime>

#include "engine/io/Json.h"
#include "platform/web/BrowserStorage.h"

namespace plat {

namespace {
// https to any host, plain http only to this machine; never an address with user information, which would
// hide the host the token really goes to ("http://localhost:9@203.0.113.5/").
bool AcceptableEndpoint(const std::string& url) {
  std::string u = url;
  // Lower case lets scheme and host match however they are written. The cast matters because
  // tolower is undefined for negative char values.
  for (char& c : u) c = char(std::tolower(static_cast<unsigned char>(c)));
  const bool https = u.rfind("https://", 0) == 0;
  if (!https && u.rfind("http://", 0) != 0) return false;
  const std::string rest = u.substr(https ? 8 : 7);
  const std::string authority = rest.substr(0, rest.find_first_of("/?#"));
  // Browsers read a backslash in such a URL as a slash, so the host found here could differ from
  // the one they contact.
  if (authority.empty() || authority.find('@') != std::string::npos ||
      authority.find('\\') != std::string::npos)
    return false;
  if (https) return true;
  // The name must be the whole authority or be followed by a port, so "localhost.example" does not
  // pass.
  for (const std::string host : {"localhost", "127.0.0.1", "[::1]"})
    if (authority == host || authority.rfind(host + ":", 0) == 0) return true;
  return false;
}
}  // namespace

WebAnalytics::WebAnalytics(Config config, eng::HttpClient* http, LogFn log)
    : config_(std::move(config)),
      http_(http),
      log_(std::move(log)),
      self_(std::make_shared<WebAnalytics*>(this)) {
  // The random part tells apart two launches within the same second; Track adds a counter to it
  // for each event's insert_id.
  launch_ = std::to_string(long(std::time(nullptr))) + "-" + std::to_string(long(emscripten_random() * 1e9));
  if (!config_.endpoint.empty() && !AcceptableEndpoint(config_.endpoint)) {
    if (log_) log_("Analytics: the endpoint is not https; events are kept on this device");
    config_.endpoint.clear();
  }
  // What the last visit could not send goes first.
  const BrowserStorage::ReadResult kept = BrowserStorage::Read(config_.prefix + "analytics-queue");
  // Stored text that is not an array, and entries that are not strings, are passed over.
  if (kept.value) {
    const auto lines = eng::ParseOutsideJson(*kept.value);
    if (lines.is_array())
      for (const auto& l : lines)
        if (l.is_string()) queue_.push_back(l.get<std::string>());
  }
  Upload();
}

WebAnalytics::~WebAnalytics() {
  *self_ = nullptr;
  // Events of an unanswered upload are still in the queue and are saved with the rest. The next
  // launch sends them again under the same insert_id.
  SaveQueue();
}

void WebAnalytics::Track(const std::string& event, const nlohmann::ordered_json& properties) {
  nlohmann::ordered_json e;
  e["event"] = event;
  e["properties"] = properties.is_object() ? properties : nlohmann::ordered_json::object();
  e["time"] = long(std::time(nullptr));
  e["insert_id"] = launch_ + "-" + std::to_string(nextId_++);
  queue_.push_back(eng::DumpJson(e));
  // Saved before the upload is tried, so the event is already stored if the page goes away
  // meanwhile.
  SaveQueue();
  Upload();
}

void WebAnalytics::SaveQueue() const {
  nlohmann::json lines = nlohmann::json::array();
  for (const std::string& l : queue_) lines.push_back(l);
  BrowserStorage::Write(config_.prefix + "analytics-queue", lines.dump());
}

void WebAnalytics::Upload() {
  // One batch at a time, and none while a retry timer runs. Events tracked meanwhile wait in the
  // queue for the Upload that follows.
  if (queue_.empty() || uploading_ > 0 || waiting_) return;
  if (config_.endpoint.empty() || !http_) {
    // Kept on this device: the newest events in a slot of their own.
    const BrowserStorage::ReadResult r = BrowserStorage::Read(config_.prefix + "analytics");
    auto local = r.value ? eng::ParseOutsideJson(*r.value) : nlohmann::json::array();
    if (!local.is_array()) local = nlohmann::json::array();
    for (const std::string& l : queue_) local.push_back(l);
    // The oldest events are at the front and go first: with three too many, the first three are
    // erased.
    if (local.size() > kLocalKept)
      local.erase(local.begin(), local.begin() + long(local.size() - kLocalKept));
    BrowserStorage::Write(config_.prefix + "analytics", local.dump());
    sent_ += queue_.size();
    queue_.clear();
    SaveQueue();
    return;
  }
  // Remembers how many events from the front are under way, as Track may append more before the
  // reply. Seven queued with a batchSize of 5 go out as 5, then 2.
  uploading_ = std::min(queue_.size(), config_.batchSize);
  std::string body = "{\"batch\":[";
  // The entries are JSON text already, so they are joined as they are; quoting them would turn
  // objects into strings.
  for (size_t i = 0; i < uploading_; ++i) body += (i ? "," : "") + queue_[i];
  body += "]}";
  http_->Post(config_.endpoint, std::move(body),
              {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + config_.token}},
              [self = self_](eng::HttpResponse r) {
                WebAnalytics* a = *self;
                if (!a) return;
                const size_t n = a->uploading_;
                // Cleared on success and failure alike, or the check at the top of Upload would
                // block later batches.
                a->uploading_ = 0;
                if (r.ok()) {
                  a->queue_.erase(a->queue_.begin(), a->queue_.begin() + long(n));
                  a->sent_ += n;
                  a->retry_ = 1.0;
                  a->SaveQueue();
                  a->Upload();
                  return;
                }
                if (a->log_)
                  a->log_("Analytics: upload failed (" +
                          (r.networkError ? r.error : "HTTP " + std::to_string(r.status)) +
                          "); retrying in " + std::to_string(int(a->retry_)) + " s");
                a->waiting_ = true;
                // The timer takes only a plain function and a void pointer, so a heap copy of the
                // shared pointer carries the cell across. The unique_ptr in the callback frees it,
                // even when the object is gone by then.
                auto* held = new std::shared_ptr<WebAnalytics*>(self);
                emscripten_async_call(
                    [](void* arg) {
                      std::unique_ptr<std::shared_ptr<WebAnalytics*>> s(
                          static_cast<std::shared_ptr<WebAnalytics*>*>(arg));
                      if (WebAnalytics* b = **s) {
                        b->waiting_ = false;
                        b->Upload();
                      }
                    },
                    held, int(a->retry_ * 1000));
                // Doubled after the timer is set, so failures following a success wait 1, 2, then
                // 4 seconds, up to maxRetrySeconds.
                a->retry_ = std::min(a->retry_ * 2, a->config_.maxRetrySeconds);
              });
}

}  // namespace plat
