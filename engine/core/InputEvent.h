#pragma once
#include <string>

namespace eng {

// Platform-neutral input, produced by a backend (or the scripted driver) and consumed at the start of a frame.
struct InputEvent {
  enum class Kind {
    PointerDown,  // mouse button or finger down
    PointerMove,
    PointerUp,
    KeyDown,
    KeyUp,
    Quit,
    Resize,            // x, y carry the new drawable size in pixels
    ApplicationPause,  // flag: paused (true) or resumed (false)
    ApplicationFocus,  // flag: has focus
    ToggleFullscreen,
    Wheel,  // x, y: the pointer; `wheel` the notches turned
  };
  Kind kind = Kind::PointerMove;
  int pointerId = 0;   // 0 for the mouse, 1 + finger index for touches
  float x = 0, y = 0;  // window pixels, origin top-left
  std::string key;     // key name: "Left", "Right", "Up", "Down", "Space", "Escape", "A".."Z", "F11", ...
  bool flag = false;
  float wheel = 0;  // Wheel: notches (fractions from smooth wheels and pads), positive toward the player
                    // (what lies further down a list comes into view)
};

}  // namespace eng
