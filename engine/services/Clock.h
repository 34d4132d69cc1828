#pragma once
#include <ctime>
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

  // The same instant as the C library's broken-down time (localtime_r, gmtime_r) gives it.
  static LocalDateTime FromTm(const std::tm& tm) {
    LocalDateTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.dayOfYear = tm.tm_yday + 1;
    t.utcOffsetSeconds = tm.tm_gmtoff;
    return t;
  }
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
