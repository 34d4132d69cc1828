#pragma once
#include <functional>
#include <optional>
#include <string>

namespace game {

// What the locker needs of the cloud save transport. The game-services layer fills it in; an
// unfilled link counts as not signed in, so nothing is loaded or uploaded.
struct CloudLink {
  std::function<bool()> isSignedIn;
  // Calls `loaded` once, later, with the saved text, or with none when loading failed.
  std::function<void(std::function<void(std::optional<std::string>)> loaded)> loadFromCloud;
  std::function<void(const std::string& text)> saveToCloud;

  bool SignedIn() const { return isSignedIn && isSignedIn(); }
};

}  // namespace game
