#pragma once
#include "game/runner/Norrik.h"
#include "game/runner/Plane.h"

namespace game {

// The runner's form as the track generation reads it. No runner, or a runner that has not taken a
// form yet, counts as on foot.
inline bool RunnerOnFoot(const Norrik* n) {
  return !n || !n->currentShape || n->OnFoot();
}

inline bool RunnerIsPlane(const Norrik* n) {
  return n && n->InPlane();
}

}  // namespace game
