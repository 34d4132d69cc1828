#pragma once
#include <optional>

namespace eng {

// A calendar date and time of day in the device's local time zone.
struct LocalDateTime {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // day of the month, 1 to 31
  int hour = 0;   // 0 to 23
  int minute = 0;
  int second = 0;
  int dayOfYear = 1;  // 1 to 366
  long utcOffsetSeconds = 0;
};

// The wall clock and the device's time zone. Published as a world service by the engine (SystemClock);
// tests may publish their own.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double UnixNow() const = 0;  // seconds since 1970-01-01 00:00:00 UTC
  // The instant in local time; nothing when it falls outside years 1 to 9999.
  virtual std::optional<LocalDateTime> ToLocal(double unixSeconds) const = 0;
  std::optional<LocalDateTime> LocalNow() const { return ToLocal(UnixNow()); }
};

}  // namespace eng
