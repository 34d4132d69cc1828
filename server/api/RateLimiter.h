#pragma once
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace srv {

// Token buckets by key (an address, an account), held by this process only: behind a load balancer each
// server process grants its own share, so the limit a client meets is per process.
class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  // perSecond 0 turns the limiter off. A client may burst to twice the rate.
  explicit RateLimiter(double perSecond) : rate_(perSecond), burst_(perSecond * 2) {}
  // 0 when the request may go ahead, else the whole seconds to wait (for Retry-After).
  int Take(const std::string& key, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens;
    Clock::time_point at;
  };
  double rate_, burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  Clock::time_point lastSweep_{};
};

}  // namespace srv
