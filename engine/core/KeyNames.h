#pragma once
#include <string_view>

namespace eng {

// The key names input events carry: "A".."Z", "0".."9", "F1".."F12", "Left", "Right", "Up", "Down",
// "Space", "Escape", "Return", "Backspace", "Tab". Backends name keys only from this set.
inline bool IsKeyName(std::string_view k) {
  if (k.size() == 1) return (k[0] >= 'A' && k[0] <= 'Z') || (k[0] >= '0' && k[0] <= '9');
  if (k.size() >= 2 && k.size() <= 3 && k[0] == 'F') {
    int n = 0;
    for (char c : k.substr(1)) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + (c - '0');
    }
    return k[1] != '0' && n >= 1 && n <= 12;
  }
  for (std::string_view name :
       {"Left", "Right", "Up", "Down", "Space", "Escape", "Return", "Backspace", "Tab"})
    if (k == name) return true;
  return false;
}

}  // namespace eng
