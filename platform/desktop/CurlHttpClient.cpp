/*
 * Runs web requests on one worker thread that drives a curl multi handle. Send queues a Transfer
 * under the mutex and wakes the worker, whose loop prepares it, hands it to curl and collects it
 * once finished. The answer then goes to the main-thread queue together with the callback. Only
 * the worker touches the list of running transfers until the destructor has joined it.
 */
#include "platform/desktop/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string_view>

#include "platform/desktop/WebAddress.h"

namespace plat {

namespace {
// Shared by all clients, as curl's global setup is needed once per process, before its other
// calls.
std::once_flag curlInit;

CURLM* Multi(void* m) {
  return static_cast<CURLM*>(m);
}
}  // namespace

// One request with all that curl needs while it runs. Curl keeps raw pointers to this object and
// its error buffer, so it is held by unique_ptr and must not move or die while its handle is in
// the multi handle.
struct CurlHttpClient::Transfer {
  eng::HttpRequest request;
  Callback onDone;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;
  std::vector<std::pair<std::string, std::string>> replyHeaders;  // the last reply's (after any 1xx)
  size_t headerBytes = 0;
  bool tooLarge = false;
  char error[CURL_ERROR_SIZE] = {};

  // The handle goes first because it still refers to the header list.
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }

  static size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // A body of exactly the cap passes. With a cap of 65536 and 60000 bytes held, a piece of 6000
    // is refused whole.
    if (t->body.size() + n > t->request.maxReplyBytes) {
      t->tooLarge = true;
      return 0;  // makes curl stop with a write error
    }
    t->body.append(data, n);
    return n;
  }

  // One header line of the reply; a status line starts a new reply's (an interim 100 is followed by the
  // real one). The headers count against the reply's size cap too.
  static size_t Header(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->headerBytes += n;
    if (t->headerBytes > t->request.maxReplyBytes) {
      t->tooLarge = true;
      return 0;
    }
    // Curl does not end the line with a zero byte, so the view takes its length from n.
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.rfind("HTTP/", 0) == 0) {
      t->replyHeaders.clear();
      return n;
    }
    const size_t colon = line.find(':');
    // This also passes over the blank line that ends the headers; returning n lets the transfer go
    // on.
    if (colon == std::string_view::npos || colon == 0) return n;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    // "Content-Type: text/plain" is stored as "Content-Type" and "text/plain"; a repeated name
    // gets an entry of its own.
    t->replyHeaders.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    return n;
  }

  // Sets the easy handle up; false (with `error` filled) when the request cannot be made at all.
  bool Prepare() {
    easy = curl_easy_init();
    if (!easy) {
      std::snprintf(error, sizeof error, "cannot create a transfer");
      return false;
    }
    // A user name or password in an address is never sent: it would go in clear to the host after the
    // "@", which a reader of the address easily takes for another.
    if (const auto address = WebAddress::Parse(request.url); address && address->userInfo) {
      std::snprintf(error, sizeof error, "the address holds a user name or password; not sent");
      return false;
    }
    // Curl takes 0 as no time limit, so the least is 1 ms: 0.0004 s gives 0.4, raised to 1, while
    // 10 s gives 10000.
    const auto ms = long(std::max(1.0, request.timeoutSeconds * 1000.0));
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect therefore comes back as an ordinary answer with its 3xx status.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, ms);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, ms);
    // Keeps curl from using signals for its timeouts, which does not suit a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "norrik");
    // Stops a reply whose announced length is over the cap early; Write catches one that announces
    // none.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxReplyBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::Header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    for (const auto& [name, value] : request.headers) {
      const std::string line = name + ": " + value;
      if (line.find_first_of("\r\n") != std::string::npos) continue;  // no header injection
      // Curl copies the string, so `line` may end with this round of the loop.
      headers = curl_slist_append(headers, line.c_str());
    }
    // Without this curl adds "Expect: 100-continue" to larger posts and waits for the server.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    if (request.method == "GET") {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "POST") {
      // The size must be set before COPYPOSTFIELDS, which copies at once and would otherwise stop
      // at the first zero byte.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
      curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
    } else {
      // This changes only the method word; the post fields below are what attach a body.
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
      if (!request.body.empty()) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
      }
    }
    return true;
  }

  eng::HttpResponse Result(CURLcode code) {
    // CURLE_OK means a reply arrived, whatever its status: a 404 takes this branch too. This moves
    // the body and headers out, so it can be called only once.
    if (code == CURLE_OK) {
      eng::HttpResponse r;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
      r.body = std::move(body);
      r.headers = std::move(replyHeaders);
      return r;
    }
    // A stop by Write or Header reaches here as a plain write error; the flag tells the real
    // cause.
    if (tooLarge || code == CURLE_FILESIZE_EXCEEDED)
      return eng::HttpResponse::NetworkError("reply larger than " + std::to_string(request.maxReplyBytes) +
                                             " bytes");
    if (code == CURLE_OPERATION_TIMEDOUT) return eng::HttpResponse::NetworkError("timed out");
    return eng::HttpResponse::NetworkError(error[0] ? std::string(error)
                                                    : std::string(curl_easy_strerror(code)));
  }
};

CurlHttpClient::CurlHttpClient(eng::MainThreadQueue& mainThread) : mainThread_(mainThread) {
  std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  // Must exist before the thread starts, since Run uses it at once.
  multi_ = curl_multi_init();
  worker_ = std::thread([this] { Run(); });
}

CurlHttpClient::~CurlHttpClient() {
  // Set before the wakeup, so the worker sees it on waking. The join must come before the cleanup,
  // as the multi handle may not be used by two threads at once, and each easy handle must leave it
  // before being freed.
  stop_ = true;
  curl_multi_wakeup(Multi(multi_));
  worker_.join();
  for (auto& t : active_) curl_multi_remove_handle(Multi(multi_), t->easy);
  active_.clear();
  curl_multi_cleanup(Multi(multi_));
}

void CurlHttpClient::Send(eng::HttpRequest request, Callback onDone) {
  // Counted before the request is queued, so the worker cannot count it down first.
  ++inFlight_;
  auto t = std::make_unique<Transfer>();
  t->request = std::move(request);
  t->onDone = std::move(onDone);
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(t));
  }
  // This multi call may be made while another thread is polling; it ends the wait in Run, so the
  // request starts without delay.
  curl_multi_wakeup(Multi(multi_));
}

void CurlHttpClient::Run() {
  while (!stop_) {
    StartPending();
    int running = 0;
    curl_multi_perform(Multi(multi_), &running);
    FinishDone();
    if (stop_) break;
    // Socket activity, a curl timer or a wakeup ends this sooner; 1000 ms is only the longest
    // wait.
    curl_multi_poll(Multi(multi_), nullptr, 0, 1000, nullptr);
  }
}

void CurlHttpClient::StartPending() {
  std::vector<std::unique_ptr<Transfer>> batch;
  {
    std::lock_guard lock(mutex_);
    // Taking the whole list at once keeps the lock short, so Send does not wait while handles are
    // set up.
    batch.swap(pending_);
  }
  for (auto& t : batch) {
    if (!t->Prepare() || curl_multi_add_handle(Multi(multi_), t->easy) != CURLM_OK) {
      auto response = eng::HttpResponse::NetworkError(t->error[0] ? t->error : "cannot start the request");
      mainThread_.Post([cb = std::move(t->onDone), r = std::move(response)]() mutable { cb(std::move(r)); });
      --inFlight_;
      continue;
    }
    active_.push_back(std::move(t));
  }
}

void CurlHttpClient::FinishDone() {
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(Multi(multi_), &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Transfer* done = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &done);
    // Read before the handle is removed, because that makes `msg` invalid.
    const CURLcode code = msg->data.result;
    curl_multi_remove_handle(Multi(multi_), msg->easy_handle);
    auto it = std::find_if(active_.begin(), active_.end(), [&](const auto& t) { return t.get() == done; });
    if (it == active_.end()) continue;
    // Ownership leaves the list before the erase, so the transfer lives until its result is taken
    // and is freed at the end of this round.
    std::unique_ptr<Transfer> t = std::move(*it);
    active_.erase(it);
    eng::HttpResponse response = t->Result(code);
    if (t->onDone)
      mainThread_.Post([cb = std::move(t->onDone), r = std::move(response)]() mutable { cb(std::move(r)); });
    // Falls once the answer is posted, which can be before the callback has run.
    --inFlight_;
  }
}

}  // namespace plat
