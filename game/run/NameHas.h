#pragma once
#include <string>

namespace game {

// Whether an object's name contains `part`, case-sensitively: how the track's rules tell pieces, obstacles
// and collectibles apart ("Slim", "no head", "Diamond", "Water", ...).
inline bool NameHas(const std::string& name, const char* part) {
  return name.find(part) != std::string::npos;
}

}  // namespace game
