#pragma once
#include <functional>
#include <string>

namespace game {

// Keeps the replay of the run being played, a service of the world where runs are recorded. The death panel's
// SAVE REPLAY asks it for a copy in the data folder.
class ReplayKeeper {
 public:
  virtual ~ReplayKeeper() = default;
  // Saves the run so far once the current step ends; `done` gets whether it was saved and where, or why not.
  virtual void SaveReplay(std::function<void(bool saved, const std::string& whereOrWhy)> done) = 0;
};

}  // namespace game
