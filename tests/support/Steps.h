#pragma once
#include <functional>

#include "engine/Engine.h"

// Advancing a test's engine as every headless run does: whole steps of the rules (Engine::kStep), one
// after another. `before` and `after`, when given, run around each step: work the test finishes there (a
// worker's files written, a network's due events out), as a healthy machine has it done by the time its
// answer is due.

// How many steps `seconds` of game time hold, to the nearest step.
inline int StepsIn(float seconds) {
  return int(seconds * 60.0f + 0.5f);
}

inline void StepFrames(eng::Engine& engine, int frames, const std::function<void()>& before = {},
                       const std::function<void()>& after = {}) {
  for (int i = 0; i < frames; ++i) {
    if (before) before();
    engine.Step(eng::Engine::kStep);
    if (after) after();
  }
}

inline void StepSeconds(eng::Engine& engine, float seconds, const std::function<void()>& before = {},
                        const std::function<void()>& after = {}) {
  StepFrames(engine, StepsIn(seconds), before, after);
}
