/*
 * Supplies wall-clock time and converts Unix seconds to local date and time. ToLocal checks the
 * range, refreshes the C library's zone through FollowZone and only then converts.
 */
#include "engine/services/SystemClock.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace eng {

double SystemClock::UnixNow() const {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

void SystemClock::FollowZone() const {
  const auto now = std::chrono::steady_clock::now();
  const char* tz = std::getenv("TZ");
  std::lock_guard<std::mutex> lock(zoneMutex_);
  // Presence is compared as well as text, so setting or unsetting TZ counts as a change by itself.
  const bool tzChanged = (tz != nullptr) != tzSet_ || (tz && tz_ != tz);
  if (zoneRead_ && !tzChanged && now - zoneReadAt_ < std::chrono::seconds(1)) return;
  tzset();
  zoneRead_ = true;
  tzSet_ = tz != nullptr;
  tz_ = tz ? tz : "";
  zoneReadAt_ = now;
}

std::optional<LocalDateTime> SystemClock::ToLocal(double unixSeconds) const {
  // NaN would pass both range comparisons, hence the separate finite test.
  if (!std::isfinite(unixSeconds) || unixSeconds < kMinSeconds || unixSeconds > kMaxSeconds)
    return std::nullopt;
  FollowZone();  // follow a changed zone, as the device's zone setting would be followed
  // Floor keeps times before 1970 in the right second: -0.5 becomes -1, where a plain cast gives
  // 0.
  const auto whole = time_t(std::floor(unixSeconds));
  std::tm tm{};
  if (!localtime_r(&whole, &tm)) return std::nullopt;
  const LocalDateTime t = LocalDateTime::FromTm(tm);
  // The zone offset can still leave the range: kMaxSeconds in a zone ahead of UTC falls in year
  // 10000.
  if (t.year < 1 || t.year > 9999) return std::nullopt;
  return t;
}

}  // namespace eng
