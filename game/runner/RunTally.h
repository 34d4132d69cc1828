#pragma once
#include <string>

namespace game {

// What one run has earned: from its start through its continues to its end (the scene reload after it).
struct RunTally {
  int gems = 0, coins = 0, hearts = 0;  // picked up in this run
  bool hadBest = false;                 // a best distance was stored when the run began ...
  float bestBefore = 0.0f;              // ... and this was it
  int followersBefore = 0;              // the followers when the run began

  void Count(const std::string& pickupKey) {
    if (pickupKey == "gem")
      ++gems;
    else if (pickupKey == "coin")
      ++coins;
    else if (pickupKey == "heart")
      ++hearts;
  }
  // Whether a run of `distance` beat the best stored before it.
  bool NewBest(float distance) const { return hadBest && distance > bestBefore; }
};

}  // namespace game
