#pragma once
#include <chrono>
#include <mutex>
#include <string>

#include "engine/services/Clock.h"

namespace eng {

// The device's own clock and time zone (the TZ variable or the system's zone on the desktop).
class SystemClock final : public Clock {
 public:
  static constexpr double kMinSeconds = -62135596800.0;  // 0001-01-01 00:00:00 UTC
  static constexpr double kMaxSeconds = 253402300799.0;  // 9999-12-31 23:59:59 UTC

  double UnixNow() const override;
  std::optional<LocalDateTime> ToLocal(double unixSeconds) const override;

 private:
  // Reads the zone again when TZ has changed, or a second after it was last read (the system's zone file
  // may change under a running game); reading it means a look at the zone file, too slow for every frame.
  void FollowZone() const;

  mutable std::mutex zoneMutex_;
  mutable bool zoneRead_ = false;
  mutable bool tzSet_ = false;
  mutable std::string tz_;  // TZ when the zone was last read
  mutable std::chrono::steady_clock::time_point zoneReadAt_{};
};

}  // namespace eng
