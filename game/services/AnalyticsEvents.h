#pragma once
#include <string>

namespace game {

// Where the game's analytics events go. The analytics service publishes itself as a world service of this
// type; with none published, events are dropped.
class AnalyticsEvents {
 public:
  virtual ~AnalyticsEvents() = default;
  virtual void TrackItem(const std::string& eventName) = 0;  // one event, no properties
};

}  // namespace game
