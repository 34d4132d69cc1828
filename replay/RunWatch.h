#pragma once
#include <cstdint>

#include "engine/core/Handle.h"
#include "replay/Replay.h"

namespace eng {
class World;
}
namespace game {
class Norrik;
}

namespace replay {

// Follows a run step by step for its digest: the distance, the gems and coins picked up and the hearts spent
// (from the stored counters), and the deaths (from the runner).
class RunWatch {
 public:
  // At the run's start, from the stored counters as they are.
  void Begin(eng::World& world);
  // After each step.
  void AfterStep(eng::World& world);
  // The digest as it stands, with the hash of the runner's and the track's state.
  Digest Current(eng::World& world);
  bool diedLastStep() const { return diedLastStep_; }

 private:
  game::Norrik* Runner(eng::World& world);
  eng::Handle<game::Norrik> runner_;
  Digest counts_;
  int coin_ = 0, gem_ = 0, heart_ = 0;
  bool wasAlive_ = false, diedLastStep_ = false;
};

// A hash of what the run has made of the world: the runner (place, column, form, run state) and every piece
// of the track with what it carries, and the shared world speed.
uint64_t StateHash(eng::World& world);

// The starting state as the world holds it now (before the run's scene is built); the advertising network's
// settings are the session's, given.
StartState CaptureStart(eng::World& world, const StartState& adSettings);
// Puts a starting state back: the stored preferences replaced by the replay's, the clock, the shared values,
// the random generator seeded.
void ApplyStart(const StartState& start, eng::World& world);

}  // namespace replay
