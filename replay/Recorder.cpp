/*
 * Listens to the engine's input, step and scene-load callbacks to build up a Replay of the run in
 * progress. Building "Game" resets current_ and starts the watch, inputs and steps then
 * accumulate, and an unload closes the run with its digest. A step of another length than
 * Engine::kStep clears steady_ until the next build: the run is still counted, but it is neither
 * saved nor kept.
 */
#include "replay/Recorder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <utility>

#include "engine/Engine.h"

namespace replay {

Recorder::Recorder(eng::Engine& engine, Config config) : engine_(engine), config_(std::move(config)) {
  // The three callbacks capture `this`, so the destructor clears them; the engine must outlive the
  // recorder.
  engine_.SetInputObserver([this](const eng::InputEvent& e) { OnInput(e); });
  engine_.SetStepObserver([this] { OnStepEnd(); });
  engine_.world().sceneLoadObserver = [this](eng::World::SceneLoadPhase phase, const std::string& scene) {
    OnSceneLoad(phase == eng::World::SceneLoadPhase::Unloading, scene);
  };
}

Recorder::~Recorder() {
  // A run still going when the session closes counts as it stands.
  if (recording_ && steady_ && !startedThisStep_)
    if (std::optional<Replay> r = Current()) KeepIfBest(*r);
  engine_.SetInputObserver(nullptr);
  engine_.SetStepObserver(nullptr);
  engine_.world().sceneLoadObserver = nullptr;
}

std::string Recorder::BestPath() const {
  return config_.folder.empty() ? "" : config_.folder + "/best-run.nrpl";
}

void Recorder::OnInput(const eng::InputEvent& e) {
  if (!recording_) return;
  std::optional<InputRecord> r = ToRecord(e);
  if (!r) return;
  // current_.steps counts finished steps, so an input arriving after 41 of them belongs to step
  // 42, and Playback queues it just before running that step.
  r->step = current_.steps + 1;
  current_.inputs.push_back(std::move(*r));
}

void Recorder::OnStepEnd() {
  if (!recording_) return;
  if (std::exchange(startedThisStep_, false)) return;  // the step that built the run's scene is not the run's
  eng::World& world = engine_.world();
  if (std::fabs(world.time.unscaledDeltaTime - eng::Engine::kStep) > 1e-9f && steady_) {
    steady_ = false;
    world.log.Info("Replay: a step of " + std::to_string(world.time.unscaledDeltaTime) +
                   " s is not one of the rules' steps; this run is not recorded");
  }
  ++current_.steps;
  watch_.AfterStep(world);
  // A death does not stop the recording: the run so far is offered as the best here, and may be
  // offered again at a later death or at its end.
  if (watch_.diedLastStep())
    if (std::optional<Replay> r = Current()) KeepIfBest(*r);
  if (!saveRequests_.empty()) {
    // The list is emptied before the callbacks run, so one that calls SaveReplay again queues for
    // a later step and does not change the vector being looped over.
    auto requests = std::move(saveRequests_);
    saveRequests_.clear();
    std::string where, error;
    bool saved = false;
    if (config_.folder.empty()) {
      error = "no data folder to save in";
    } else {
      // All waiting requests share one file, named by UTC time and step count; after 1500 steps
      // the name ends in "-1500.nrpl".
      char stamp[32];
      const std::time_t now = std::time(nullptr);
      std::tm tm{};
      gmtime_r(&now, &tm);
      std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
      const std::string dir = config_.folder + "/replays";
      ::mkdir(dir.c_str(), 0700);
      where = dir + "/run-" + stamp + "-" + std::to_string(current_.steps) + ".nrpl";
      saved = Save(where, error);
    }
    world.log.Info(saved ? "Replay: saved " + where : "Replay: not saved: " + error);
    for (auto& done : requests) done(saved, saved ? where : error);
  }
}

void Recorder::OnSceneLoad(bool unloading, const std::string& scene) {
  eng::World& world = engine_.world();
  if (unloading) {
    if (!recording_) return;
    // The step that asked for the load is the run's last: its inputs are in, its state is as it ends.
    recording_ = false;
    // OnStepEnd will not count this step: recording_ is now false, or, if "Game" is rebuilt within
    // the same step, startedThisStep_ makes it return early.
    ++current_.steps;
    watch_.AfterStep(world);
    current_.digest = watch_.Current(world);
    if (steady_) {
      finished_ = current_;
      KeepIfBest(current_);
    }
    for (auto& done : saveRequests_) done(false, "the run ended");
    saveRequests_.clear();
    return;
  }
  if (scene != "Game") return;
  current_ = Replay{};
  current_.start = CaptureStart(world, config_.adSettings);
  current_.start.screenWidth = engine_.screenSize().x;
  current_.start.screenHeight = engine_.screenSize().y;
  watch_.Begin(world);
  recording_ = true;
  steady_ = true;
  startedThisStep_ = true;
}

std::optional<Replay> Recorder::Current() {
  if (!recording_) return std::nullopt;
  Replay r = current_;
  r.digest = watch_.Current(engine_.world());
  return r;
}

bool Recorder::Save(const std::string& path, std::string& error) {
  if (!recording_) return (error = "no run is being played", false);
  if (!steady_) return (error = "this run took steps of other lengths and cannot be played again", false);
  std::optional<Replay> r = Current();
  return WriteFile(path, Encode(*r), error);
}

void Recorder::SaveReplay(std::function<void(bool, const std::string&)> done) {
  if (!recording_) {
    if (done) done(false, "no run is being played");
    return;
  }
  // The save waits for OnStepEnd, so the file ends on a whole step; if the scene unloads first,
  // the request is answered with a failure.
  saveRequests_.push_back(std::move(done));
}

void Recorder::KeepIfBest(const Replay& r) {
  const std::string path = BestPath();
  if (path.empty() || !steady_) return;
  if (bestDistance_ < 0) {
    // Set before reading, so a missing or undecodable file leaves 0 and is not read again; a first
    // run must then get beyond 0 to be kept.
    bestDistance_ = 0;
    std::string ignored;
    if (auto bytes = ReadFile(path, ignored, Limits{}.maxBytes))
      if (auto kept = Decode(*bytes, ignored)) bestDistance_ = kept->digest.distance;
  }
  // A tie keeps the older run.
  if (r.digest.distance <= bestDistance_) return;
  std::string error;
  if (WriteFile(path, Encode(r), error)) {
    bestDistance_ = r.digest.distance;
  } else {
    engine_.world().log.Info("Replay: the best run is not kept: " + error);
  }
}

}  // namespace replay
