/*
 * Keeps one token bucket a key and refills it lazily: no timer runs, each Take first adds what the
 * key has earned since its last call, then spends a token or returns the wait.
 */
#include "server/api/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace srv {

int RateLimiter::Take(const std::string& key, Clock::time_point now) {
  if (rate_ <= 0) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  // Full buckets say nothing: they are dropped once a minute, so the table holds only recent clients.
  if (now - lastSweep_ > std::chrono::minutes(1)) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      const double secs = std::chrono::duration<double>(now - it->second.at).count();
      if (it->second.tokens + secs * rate_ >= burst_)
        it = buckets_.erase(it);
      else
        ++it;
    }
    lastSweep_ = now;
  }
  auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, now});
  Bucket& b = it->second;
  if (!fresh) {
    const double secs = std::chrono::duration<double>(now - b.at).count();
    b.tokens = std::min(burst_, b.tokens + secs * rate_);
    b.at = now;
  }
  if (b.tokens >= 1) {
    b.tokens -= 1;
    return 0;
  }
  // At rate 0.5 with 0.25 tokens left, 0.75 / 0.5 = 1.5 rounds up to 2 seconds.
  return std::max(1, int(std::ceil((1 - b.tokens) / rate_)));
}

}  // namespace srv
