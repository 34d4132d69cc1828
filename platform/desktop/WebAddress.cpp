#include "platform/desktop/WebAddress.h"

#include <curl/curl.h>

#include <memory>

namespace plat {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// One part of a parsed address; empty when absent.
std::string Part(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text) return {};
  std::string out = text;
  curl_free(text);
  return out;
}

}  // namespace

std::optional<WebAddress> WebAddress::Parse(const std::string& url) {
  std::unique_ptr<CURLU, void (*)(CURLU*)> handle(curl_url(), curl_url_cleanup);
  if (!handle || url.empty()) return std::nullopt;
  // Without a default scheme or guessing: "localhost/x" is not read as a web address.
  if (curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return std::nullopt;
  WebAddress a;
  a.scheme = Lower(Part(handle.get(), CURLUPART_SCHEME));
  a.host = Lower(Part(handle.get(), CURLUPART_HOST));
  a.userInfo = !Part(handle.get(), CURLUPART_USER).empty() ||
               !Part(handle.get(), CURLUPART_PASSWORD).empty() ||
               !Part(handle.get(), CURLUPART_OPTIONS).empty();
  if (a.scheme.empty() || a.host.empty()) return std::nullopt;
  return a;
}

bool WebAddress::IsThisMachine() const {
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

}  // namespace plat
