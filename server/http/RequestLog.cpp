/*
 * Writes each entry as one line of JSON, from whichever thread calls. The line is built before the
 * lock is taken, so the mutex covers only the write and the flush, and lines do not mix.
 */
#include "server/http/RequestLog.h"

#include <chrono>

#include <nlohmann/json.hpp>

namespace srv {

namespace {
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}
}  // namespace

void RequestLog::Write(const std::string& method, const std::string& route, int status, double seconds,
                       const std::string& error, const std::string& reason) {
  if (!out_) return;
  // The duration is cut to whole microseconds: 0.0123456 s gives 12345, written as 12.345.
  nlohmann::ordered_json j{{"ts_ms", NowMs()},
                           {"method", method},
                           {"route", route},
                           {"status", status},
                           {"duration_ms", double(int64_t(seconds * 1e6)) / 1000}};
  if (!error.empty()) j["error"] = error;
  if (!reason.empty()) j["reason"] = reason;
  // `replace` puts U+FFFD for invalid UTF-8, on which dump would otherwise throw; `true` escapes
  // all that is not ASCII.
  const std::string line = j.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  std::lock_guard<std::mutex> lock(mutex_);
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fflush(out_);
}

void RequestLog::Note(const std::string& message) {
  if (!out_) return;
  nlohmann::ordered_json j{{"ts_ms", NowMs()}, {"note", message}};
  const std::string line = j.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  std::lock_guard<std::mutex> lock(mutex_);
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fflush(out_);
}

}  // namespace srv
