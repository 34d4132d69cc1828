#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/run/ReplayKeeper.h"
#include "replay/Replay.h"
#include "replay/RunWatch.h"

namespace eng {
class Engine;
struct InputEvent;
}  // namespace eng

namespace replay {

// Records every run of a session: from each build of the "Game" scene (seeding the world's random generator
// afresh and keeping the starting state) through the inputs of every step to the next scene load. The run
// reaching the farthest is kept in the data folder as "best-run.nrpl"; SAVE REPLAY writes the run so far into
// "replays/" there. Runs are recorded only while every step is one Engine::kStep.
class Recorder final : public game::ReplayKeeper {
 public:
  struct Config {
    StartState adSettings;  // the session's advertising network, kept in each replay
    std::string folder;     // the data folder; empty: nothing is written
  };
  Recorder(eng::Engine& engine, Config config);
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  bool recording() const { return recording_; }
  // Ends the current recording without keeping it (another run is played in its place).
  void Stop() { recording_ = false; }
  // The run so far, to the last whole step; nothing outside a run.
  std::optional<Replay> Current();
  // The last run that ended with a scene load.
  const std::optional<Replay>& lastFinished() const { return finished_; }
  // Writes the run so far to `path`.
  bool Save(const std::string& path, std::string& error);
  void SaveReplay(std::function<void(bool, const std::string&)> done) override;
  std::string BestPath() const;

 private:
  void OnInput(const eng::InputEvent& e);
  void OnStepEnd();
  void OnSceneLoad(bool unloading, const std::string& scene);
  void KeepIfBest(const Replay& r);

  eng::Engine& engine_;
  Config config_;
  RunWatch watch_;
  Replay current_;
  std::optional<Replay> finished_;
  bool recording_ = false, steady_ = true, startedThisStep_ = false;
  float bestDistance_ = -1;  // of the kept best run; -1: none read yet
  std::vector<std::function<void(bool, const std::string&)>> saveRequests_;
};

}  // namespace replay
