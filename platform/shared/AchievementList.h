#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/services/GameServices.h"

namespace plat {

// One follower milestone as the achievements screen lists it.
struct Milestone {
  std::string id;         // the services' achievement id
  std::string otherId;    // its id on the other phone platform, which means the same milestone
  std::string title;      // "100 followers"
  int64_t followers = 0;  // passed by more followers than this
};

// 12340 -> "12,340".
std::string GroupedNumber(int64_t n);

// The achievements screen: every milestone in order, unlocked or locked, each locked one with the
// player's progress toward it ("12,340 / 100,000 followers"), and a summary naming the next one.
// `unlocked` are the ids the services hold; `sending` those earned here and not yet delivered.
eng::GameServicesScreen AchievementScreen(const std::vector<Milestone>& milestones,
                                          const std::vector<std::string>& unlocked, int64_t followers,
                                          const std::vector<std::string>& sending = {});

}  // namespace plat
