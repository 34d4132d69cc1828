#pragma once
#include <cstdio>
#include <mutex>
#include <string>

namespace srv {

// One JSON line a request: time, method, route template, status, duration, the error code and (for a score
// whose replay was refused or left unverified) the reason in our own words. Every value
// is either ours (the route template, the code) or escaped as a JSON string; no header is ever written,
// so no token reaches the log.
class RequestLog {
 public:
  explicit RequestLog(std::FILE* out) : out_(out) {}  // null: nothing is written
  void Write(const std::string& method, const std::string& route, int status, double seconds,
             const std::string& error, const std::string& reason = {});
  void Note(const std::string& message);  // a line about the server itself (started, store down)

 private:
  std::FILE* out_;
  std::mutex mutex_;
};

}  // namespace srv
