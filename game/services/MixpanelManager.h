#pragma once
#include <string>

#include "engine/core/Component.h"
#include "game/services/AnalyticsEvents.h"

namespace game {

// The one entry point for analytics events. Its object is made in the loading scene and kept into the game
// scene; TrackItem reaches the analytics service through it from anywhere in the game. It also publishes
// itself as the world's AnalyticsEvents, for components that take their events from the world.
class MixpanelManager : public eng::Component {
 public:
  // Sends the event with an empty property set; returns at once. Nothing is sent while no manager exists.
  static void TrackItem(const std::string& eventName);

  void Awake() override;
  void OnDestroy() override;

 private:
  void Send(const std::string& eventName);
  struct Relay : AnalyticsEvents {
    MixpanelManager* owner = nullptr;
    void TrackItem(const std::string& eventName) override { owner->Send(eventName); }
  };
  Relay relay_;
  static MixpanelManager* current_;
};

}  // namespace game
