#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "replay/Playback.h"
#include "replay/Replay.h"

namespace eng {
class Engine;
}

namespace app {

class GameSession;
class SessionPlatform;

// Another player's run played again by the game's own rules, in a session of its own beside the player's
// (an in-memory store, no game services, nothing recorded), drawn by the player's renderer in place of the
// game: a ghost run to learn from. It ends a moment after the run does, or when the player goes back.
class GhostRun {
 public:
  static constexpr int kHoldSteps = 120;  // the run's last picture stays 2 s before the board comes back

  // The file's bytes; refused (nothing to play, `error` set) when they are not a replay of these rules.
  static std::unique_ptr<GhostRun> Start(const std::vector<uint8_t>& bytes, const std::string& name,
                                         eng::Engine& shownBy, std::shared_ptr<SessionPlatform> platform,
                                         std::string& error);
  ~GhostRun();

  eng::Engine& engine();
  void Step(bool present);
  bool finished() const { return held_ >= kHoldSteps; }
  const std::string& name() const { return name_; }
  uint32_t played() const { return play_->played(); }
  uint32_t steps() const { return play_->steps(); }
  bool done() const { return play_->done(); }

 private:
  GhostRun() = default;
  replay::Replay replay_;
  std::string name_;
  std::unique_ptr<GameSession> session_;
  std::unique_ptr<replay::Playback> play_;
  int held_ = 0;
};

}  // namespace app
