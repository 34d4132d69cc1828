#pragma once
#include <string>

#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace game {

class Norrik;

// On the death panel's heart button: spends a stored heart to continue the run.
class HeartManager : public eng::Component {
 public:
  eng::Handle<eng::Text> displayMessage;  // the button's caption
  eng::Handle<Norrik> norrik;
  int heartCount = 0;  // the last known heart count
  std::string useCaption = "USE";
  std::string emptyCaption = "NO HEARTS";  // shown when the panel opens with none left

  void OnEnable() override;
  void AttemptRespawn();
};

}  // namespace game
