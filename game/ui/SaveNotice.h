#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace eng {
class GameObject;
}

namespace game {

// Shows `notice` while the stored preferences cannot be written (progress then lives in memory until they
// can), and hides it once they are saved again. Sits on the menu, so it is looked at only there.
class SaveNotice : public eng::Component {
 public:
  eng::Handle<eng::GameObject> notice;

  void OnEnable() override;
  void Update() override;

 private:
  void Show(bool show);
  bool shown_ = false;
};

}  // namespace game
