#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Engine.h"

namespace app {

// The screen as a screen reader or a switch device is given it: the buttons a finger could press now (the
// current panel's, with whatever popup is in front, and those scrolled out of a view a finger could scroll),
// each with a label a person reads, and a line to
// announce whenever the panel or the popup in front changes (a run's results when it ends). The page
// mirrors the buttons as its own focusable elements and presses the game's through `Press`.
class ScreenMirror {
 public:
  explicit ScreenMirror(eng::Engine& engine) : engine_(engine) {}

  // {"panel", "buttons": [{"name", "label", "x", "y", "width", "height"}] (window pixels, y down, in draw
  // order), "announce": {"serial", "text"}}; the serial grows with each new announcement.
  nlohmann::ordered_json Describe();
  // Presses the button of that name, as a tap at its middle in the next frame, when it is among the ones a
  // finger could press now.
  bool Press(const std::string& name);

 private:
  struct Reachable {
    eng::Button* button;
    eng::Rect rect;
    eng::ScrollRect* scrolledOut;  // the view it is scrolled out of, brought into sight to be pressed
    eng::Rect clip;
  };
  std::vector<Reachable> ReachableButtons();
  std::string Label(const eng::Button& b) const;

  eng::Engine& engine_;
  std::string shown_;  // the panel and popup the last announcement was for
  std::string announcement_;
  int serial_ = 0;
};

}  // namespace app
