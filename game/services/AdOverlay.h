#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace game {

// The ad network's full-screen player: shown while the network reports an advertisement on screen, with its
// countdown and a close control. It also hands the network the game's unscaled clock each frame.
class AdOverlay : public eng::Component {
 public:
  // Scene-set.
  eng::Handle<eng::GameObject> panel;  // the full-screen layer
  eng::Handle<eng::Text> countdown;
  eng::Handle<eng::Text> closeCaption;

  void Update() override;
  void Close();  // the close control
  bool Shown() const;
  double SecondsLeft() const { return secondsLeft_; }

 private:
  double secondsLeft_ = 0;
};

}  // namespace game
