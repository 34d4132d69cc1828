#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/core/World.h"
#include "replay/Replay.h"
#include "replay/RunWatch.h"

namespace eng {
class Engine;
}  // namespace eng

namespace replay {

// Plays a replay in an engine whose scenes are registered: builds the "Game" scene from the replay's starting
// state, then gives each step the inputs recorded for it, and takes the digest where the recording did (after
// the last step, or as its scene load begins when the run ended with one).
class Playback {
 public:
  // `step` runs one step of the session (Engine::kStep, presenting or not).
  Playback(const Replay& replay, eng::Engine& engine, std::function<void(bool present)> step);
  ~Playback();
  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  void Begin();
  bool done() const { return reached_.has_value(); }
  void Step(bool present = true);
  uint32_t played() const { return played_; }
  uint32_t steps() const { return replay_.steps; }
  const Replay& replay() const { return replay_; }
  // Once done: the digest the run reached, and whether its scene reloaded before the replay's last step.
  const std::optional<Digest>& reached() const { return reached_; }
  const std::string& early() const { return early_; }

 private:
  const Replay& replay_;
  eng::Engine& engine_;
  std::function<void(bool)> step_;
  std::function<void(eng::World::SceneLoadPhase, const std::string&)>
      previousObserver_;  // put back at the end
  RunWatch watch_;
  size_t next_ = 0;  // the next input to hand over
  uint32_t played_ = 0;
  bool started_ = false, inStep_ = false;
  std::optional<Digest> reached_;
  std::string early_;
};

}  // namespace replay
