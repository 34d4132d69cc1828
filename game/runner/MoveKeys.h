#pragma once
#include <string>
#include <vector>

namespace game {

// The runner's four commands on the keyboard.
enum class RunnerKey { Left = 0, Right = 1, Jump = 2, Slide = 3 };

// The keys bound to a command, the one named on screen first. Read here by the input and by the hints,
// so what the hints name is what the keyboard does.
const std::vector<std::string>& BoundKeys(RunnerKey command);
// The key named on screen for a command ("Up").
std::string BoundKeyName(RunnerKey command);

}  // namespace game
