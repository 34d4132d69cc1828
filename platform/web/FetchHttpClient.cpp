/*
 * Turns each request into an emscripten fetch and its outcome into one HttpResponse. Send
 * allocates a Transfer that travels as the fetch's userData; Finished reads the result and passes
 * it to Answer, which frees the Transfer and posts the callback to the main-thread queue. Client,
 * transfers and posted answers share a State, whose alive flag tells late ones that the client is
 * gone.
 */
#include "platform/web/FetchHttpClient.h"

#include <emscripten/fetch.h>

#include <cstring>
#include <string>
#include <vector>

namespace plat {

namespace {

// One request from Send to its answer; owned by the fetch's userData until a callback ends it.
struct Transfer {
  std::shared_ptr<FetchHttpClient::State> state;
  // The fetch is given pointers into this request's headers and body, so it must stay unchanged
  // until the callback.
  eng::HttpRequest request;
  eng::HttpClient::Callback onDone;
  std::vector<const char*> headers;  // name, value, ..., null
};

bool Acceptable(const std::string& url) {
  // Matches the prefix exactly, so a scheme in capitals is refused.
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

void Answer(Transfer* t, eng::HttpResponse response) {
  std::unique_ptr<Transfer> owned(t);
  // Checked here because the queue may be gone along with the client, and again in the posted call
  // because the client can be destroyed before that runs.
  if (!t->state->alive) return;
  t->state->mainThread->Post(
      [state = t->state, done = std::move(t->onDone), r = std::move(response)]() mutable {
        // Lowered before the callback, which therefore no longer counts its own request in
        // inFlight().
        --state->inFlight;
        if (state->alive) done(std::move(r));
      });
}

// The reply's headers, from the browser's text of them ("name: value" lines). Across origins the browser shows
// only those the server exposes to the page.
std::vector<std::pair<std::string, std::string>> HeadersOf(emscripten_fetch_t* fetch) {
  std::vector<std::pair<std::string, std::string>> out;
  const size_t length = emscripten_fetch_get_response_headers_length(fetch);
  if (length == 0) return out;
  // One byte more than the text, for the terminating null that is written with it and cut off
  // again below.
  std::string text(length + 1, '\0');
  emscripten_fetch_get_response_headers(fetch, text.data(), text.size());
  text.resize(length);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) continue;
    // For "content-type: text/html" the colon is at 12 and v moves from 13 to 14, past the space.
    size_t v = colon + 1;
    while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
    out.emplace_back(line.substr(0, colon), line.substr(v));
  }
  return out;
}

void Finished(emscripten_fetch_t* fetch) {
  auto* t = static_cast<Transfer*>(fetch->userData);
  eng::HttpResponse r;
  if (fetch->status == 0) {
    r = eng::HttpResponse::NetworkError(fetch->statusText[0] ? std::string(fetch->statusText)
                                                             : "no connection or refused by the browser");
  } else if (fetch->numBytes > uint64_t(t->request.maxReplyBytes)) {
    r = eng::HttpResponse::NetworkError("reply over " + std::to_string(t->request.maxReplyBytes) + " bytes");
  } else {
    r.status = fetch->status;
    r.body.assign(fetch->data ? fetch->data : "", size_t(fetch->numBytes));
    r.headers = HeadersOf(fetch);
  }
  // Closing frees the fetch and its data, so status, body and headers are copied out before it.
  emscripten_fetch_close(fetch);
  Answer(t, std::move(r));
}

}  // namespace

FetchHttpClient::FetchHttpClient(eng::MainThreadQueue& mainThread) : state_(std::make_shared<State>()) {
  state_->mainThread = &mainThread;
}

FetchHttpClient::~FetchHttpClient() {
  state_->alive = false;
}

void FetchHttpClient::Send(eng::HttpRequest request, Callback onDone) {
  ++state_->inFlight;
  auto* t = new Transfer{state_, std::move(request), std::move(onDone), {}};
  if (!Acceptable(t->request.url)) {
    // A refused URL is answered through the queue too, so the callback does not run inside Send.
    Answer(t, eng::HttpResponse::NetworkError("only http and https URLs are accepted"));
    return;
  }
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  // The init call zeroed the struct, so copying one byte less than its size leaves the method
  // null-terminated.
  std::strncpy(attr.requestMethod, t->request.method.c_str(), sizeof(attr.requestMethod) - 1);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
  for (const auto& [name, value] : t->request.headers) {
    t->headers.push_back(name.c_str());
    t->headers.push_back(value.c_str());
  }
  t->headers.push_back(nullptr);
  // Taken only after the last push_back, which may move the array.
  attr.requestHeaders = t->headers.data();
  if (!t->request.body.empty()) {
    attr.requestData = t->request.body.data();
    attr.requestDataSize = t->request.body.size();
  }
  // 2.5 seconds becomes 2500; 0 sets no time limit.
  attr.timeoutMSecs = t->request.timeoutSeconds > 0 ? unsigned(t->request.timeoutSeconds * 1000.0) : 0;
  attr.userData = t;
  attr.onsuccess = Finished;
  attr.onerror = Finished;  // an HTTP error status is a reply; status 0 is a network error
  emscripten_fetch(&attr, t->request.url.c_str());
}

}  // namespace plat
