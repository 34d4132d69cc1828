/*
 * Drives an engine through a recorded run and captures the digest it arrives at. Begin takes over
 * the world's scene-load observer, loads "Game" and runs one uncounted step to build it; after
 * that each Step queues its recorded inputs, runs, and advances the watch. The digest comes either
 * after the last step or from inside the observer, when a played step unloads the scene.
 */
#include "replay/Playback.h"

#include "engine/Engine.h"

namespace replay {

Playback::Playback(const Replay& replay, eng::Engine& engine, std::function<void(bool)> step)
    : replay_(replay), engine_(engine), step_(std::move(step)) {}

Playback::~Playback() {
  engine_.world().sceneLoadObserver = std::move(previousObserver_);
}

void Playback::Begin() {
  eng::World& world = engine_.world();
  previousObserver_ = std::move(world.sceneLoadObserver);
  world.sceneLoadObserver = [this](eng::World::SceneLoadPhase phase, const std::string& scene) {
    eng::World& w = engine_.world();
    if (phase == eng::World::SceneLoadPhase::Building && scene == "Game" && !started_) {
      started_ = true;
      ApplyStart(replay_.start, w);
      engine_.SetScreenSize(replay_.start.screenWidth, replay_.start.screenHeight);
      watch_.Begin(w);
      return;
    }
    if (phase == eng::World::SceneLoadPhase::Unloading && started_ && inStep_ && !reached_) {
      // The recording ended here too when this is its last step.
      watch_.AfterStep(w);
      reached_ = watch_.Current(w);
      if (played_ + 1 < replay_.steps)
        early_ = "the run's scene reloaded at step " + std::to_string(played_ + 1) + " of " +
                 std::to_string(replay_.steps);
    }
  };
  world.scenes.LoadScene("Game");
  step_(true);
  if (replay_.steps == 0) reached_ = watch_.Current(world);
}

void Playback::Step(bool present) {
  if (done()) return;
  const uint32_t step = played_ + 1;
  // next_ only moves forward, so inputs must be sorted by step; those sharing a step are queued in
  // recorded order.
  while (next_ < replay_.inputs.size() && replay_.inputs[next_].step == step)
    engine_.QueueInput(ToEvent(replay_.inputs[next_++]));
  inStep_ = true;
  step_(present);
  inStep_ = false;
  played_ = step;
  if (reached_) {
    // If the scene reloads at step 40 of 100, early_ names step 40 while played() jumps to 100.
    if (played_ < replay_.steps) played_ = replay_.steps;  // nothing more to play
    return;
  }
  watch_.AfterStep(engine_.world());
  if (played_ >= replay_.steps) reached_ = watch_.Current(engine_.world());
}

}  // namespace replay
