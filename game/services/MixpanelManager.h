#pragma once
#include <string>

#include "engine/core/Component.h"

namespace game {

// The one entry point for analytics events. Its object is made in the loading scene and kept into the game
// scene; TrackItem reaches the analytics service through it from anywhere in the game.
class MixpanelManager : public eng::Component {
 public:
  // Sends the event with an empty property set; returns at once. Nothing is sent while no manager exists.
  static void TrackItem(const std::string& eventName);

  void Awake() override;
  void OnDestroy() override;

 private:
  void Send(const std::string& eventName);
  static MixpanelManager* current_;
};

}  // namespace game
