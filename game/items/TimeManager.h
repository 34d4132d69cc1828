#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/World.h"
#include "engine/services/Clock.h"

namespace eng {
class Log;
}

namespace game {

// Fetches the current time from the web time service and publishes today's day of the year (in the
// device's time zone) as the day number that seeds the item shop's daily deals. Sits on "TimeManager".
class TimeManager : public eng::Component {
 public:
  // Shared with the shop across scene loads; one set per session (the world holds it), as at launch until set.
  struct Shared {
    int32_t day = -1;                // day of the year 1 to 366 of the service's time; -1: no valid day
    int32_t currenAttempNumber = 0;  // fetch attempts, counted by the shop; for the log only
    int32_t lastDayUpdate = -1;  // day of the month (local clock) of the last good fetch; -1 after a failure
  };
  static Shared& shared(eng::World& world) { return world.Owned<Shared>(); }

  static constexpr const char* kPath = "/UnixTime/tounix?date=now";

  eng::Handle<eng::GameObject>
      loadingTimer;  // the shop panel's waiting indicator (the shop shows and hides it)
  // The item shop's side, set where the shop is wired: its UpdateButtons, and how many deal buttons its
  // deal container holds now.
  std::function<void()> updateButtons;
  std::function<int()> placedButtons;
  std::string serviceUrl;        // base URL of the time service; empty: every fetch is a network error
  double timeoutSeconds = 10.0;  // of the whole request

  void Awake() override;
  void OnDisable() override { fetching_ = false; }  // a disabled object's routines stop
  void UpdateDay();                                 // starts a fetch
  void UpdateDay(float delay);                      // starts a fetch after `delay` seconds of scaled time
  void GiveDefaultShop();                           // the default selection: no day number, none stored
  bool fetching() const { return fetching_; }

  // Seconds since 1970-01-01 UTC (fractions allowed) as a local date and time; writes "hour minute" to
  // `log`. Nothing when the instant is outside the representable dates (years 1 to 9999).
  static std::optional<eng::LocalDateTime> UnixTimeStampToDateTime(double seconds, const eng::Clock& clock,
                                                                   eng::Log* log);

 private:
  eng::Routine Fetch();
  void UseDefaultShop();  // the default selection without the failure event
  void Track(const std::string& eventName);
  std::string AttemptPrefix() const;
  const eng::Clock& clock() const;

  bool fetching_ = false;
};

}  // namespace game
