#pragma once
#include <glm/glm.hpp>

#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace game {

class Norrik;

// The runner's input: the end of a drag on the full-screen swipe area becomes one of four commands;
// the keyboard gives the same commands through the player's key bindings (and Escape pauses or resumes).
// With tap controls on, a tap on the area's left or right third changes column, one on the upper or lower
// half of its middle third jumps or slides. Keys are read here only, so each press acts once per frame.
class Swipes : public eng::DragReceiver {
 public:
  eng::Handle<Norrik> norrik;
  eng::Handle<eng::Button> pauseButton;   // what Escape presses while it is shown
  eng::Handle<eng::Button> resumeButton;  // ... or this one

  void OnEndDrag(const eng::PointerEventData& e) override;
  void OnPointerClick(const eng::PointerEventData& e) override;
  void Update() override;

  // One swipe from press to end position, both in canvas units (y up).
  void Swipe(glm::vec2 press, glm::vec2 end);
  // One tap at a point in canvas units (y up), placed by its share of the area's rectangle (`rect`).
  void Tap(glm::vec2 at);

 private:
  bool InputAllowed() const;  // nothing happens while paused
  void JumpWithRandomFlip();
  void TogglePause();
};

}  // namespace game
