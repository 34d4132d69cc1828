#pragma once
#include "engine/io/Clock.h"

namespace eng {

// The device's own clock and time zone (the TZ variable or the system's zone on the desktop).
class SystemClock final : public Clock {
 public:
  static constexpr double kMinSeconds = -62135596800.0;  // 0001-01-01 00:00:00 UTC
  static constexpr double kMaxSeconds = 253402300799.0;  // 9999-12-31 23:59:59 UTC

  double UnixNow() const override;
  std::optional<LocalDateTime> ToLocal(double unixSeconds) const override;
};

}  // namespace eng
