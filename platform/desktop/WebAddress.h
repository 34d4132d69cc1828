#pragma once
#include <optional>
#include <string>

namespace plat {

// A web address as libcurl reads it (its URL interface, the same parser that later sends the request), so a
// check on the host is a check on where the request really goes: "http://localhost:9@203.0.113.5/" names the
// host 203.0.113.5, with "localhost:9" as user information.
struct WebAddress {
  std::string scheme;     // lower case: "http", "https"
  std::string host;       // lower case; an IPv6 address in brackets: "[::1]"
  bool userInfo = false;  // a user name or password before the host

  // None when curl cannot read `url` as an absolute URL with a host.
  static std::optional<WebAddress> Parse(const std::string& url);
  // The host is this machine by name or loopback address: localhost, 127.0.0.1, [::1].
  bool IsThisMachine() const;
};

}  // namespace plat
