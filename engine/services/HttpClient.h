#pragma once
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Routine.h"

namespace eng {

struct HttpRequest {
  std::string method = "GET";  // "GET" or "POST" (others pass through as custom methods)
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  double timeoutSeconds = 10.0;        // whole transfer, connect included
  size_t maxReplyBytes = 1024 * 1024;  // a longer reply ends the request as a network error
};

// The end of a request: either a network error (nothing usable came back: no connection, name lookup,
// time-out, bad certificate, reply over its size cap) or a reply with its HTTP status, whatever that
// status is. A 404 or a 500 is a reply, not a network error.
struct HttpResponse {
  bool networkError = false;
  std::string error;  // what went wrong, for the log; empty on a reply
  long status = 0;    // HTTP status of a reply; 0 on a network error
  std::string body;
  // The reply's headers as they came, names as the server spelt them (HTTP names ignore case: see Header).
  std::vector<std::pair<std::string, std::string>> headers;

  bool ok() const { return !networkError && status >= 200 && status < 300; }
  // The value of the first header of that name, whatever its case; empty when there is none.
  std::string Header(std::string_view name) const {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (const auto& [n, value] : headers)
      if (n.size() == name.size() &&
          std::equal(n.begin(), n.end(), name.begin(), [&](char a, char b) { return lower(a) == lower(b); }))
        return value;
    return {};
  }
  static HttpResponse NetworkError(std::string what) {
    HttpResponse r;
    r.networkError = true;
    r.error = std::move(what);
    return r;
  }
};

// Web requests. Send never blocks the caller; onDone runs on the main thread (through the world's
// MainThreadQueue) exactly once per request, unless the client is destroyed first.
// Reached by components through World::GetService<HttpClient>().
class HttpClient {
 public:
  using Callback = std::function<void(HttpResponse)>;
  virtual ~HttpClient() = default;
  virtual void Send(HttpRequest request, Callback onDone) = 0;
  // Requests sent whose answer has not yet been posted to the main thread (the driver waits on it).
  virtual int inFlight() const { return 0; }

  void Get(std::string url, Callback onDone) {
    HttpRequest r;
    r.url = std::move(url);
    Send(std::move(r), std::move(onDone));
  }
  void Post(std::string url, std::string body, std::vector<std::pair<std::string, std::string>> headers,
            Callback onDone) {
    HttpRequest r;
    r.method = "POST";
    r.url = std::move(url);
    r.body = std::move(body);
    r.headers = std::move(headers);
    Send(std::move(r), std::move(onDone));
  }
};

// Awaits a request inside a routine:
//   HttpResponse reply = co_await WaitForReply{http, request};
// The request is sent when the awaiter is made; the routine resumes at the routine point of the frame in
// which the answer reached the main thread. Without a client the answer is a network error at once.
class WaitForReply {
 public:
  WaitForReply(HttpClient* client, HttpRequest request) : state_(std::make_shared<State>()) {
    if (!client) {
      state_->response = HttpResponse::NetworkError("no web client");
      state_->done = true;
      return;
    }
    client->Send(std::move(request), [state = state_](HttpResponse r) {
      state->response = std::move(r);
      state->done = true;
    });
  }
  bool await_ready() const noexcept { return state_->done; }
  void await_suspend(Routine::Handle h) const {
    h.promise().wait = RoutineWait{RoutineWait::Kind::Until, 0, [state = state_] { return state->done; }};
  }
  HttpResponse await_resume() const { return std::move(state_->response); }

 private:
  struct State {
    bool done = false;
    HttpResponse response;
  };
  std::shared_ptr<State> state_;
};

}  // namespace eng
