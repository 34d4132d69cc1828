#pragma once
#include <string>

#include "engine/core/Component.h"

namespace eng {
class World;
}

namespace game {

// The one entry point for analytics events. Its object is made in the loading scene and kept into the game
// scene; TrackItem reaches the analytics service through it from anywhere in the game.
class MixpanelManager : public eng::Component {
 public:
  // Sends the event with an empty property set through the world's manager; returns at once. Nothing is sent
  // while the world has no manager.
  static void TrackItem(eng::World& world, const std::string& eventName);

  void Awake() override;
  void OnDestroy() override;

 private:
  void Send(const std::string& eventName);
  struct Current {
    MixpanelManager* manager = nullptr;
  };
};

}  // namespace game
