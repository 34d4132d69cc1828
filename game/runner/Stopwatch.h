#pragma once

namespace game {

// A small timer record: counts only while running (not stopped).
struct Stopwatch {
  float elapsed = 0.0f;  // seconds
  bool stopped = true;

  void Restart() {
    elapsed = 0.0f;
    stopped = false;
  }
  void Stop() { stopped = true; }
  void Advance(float dt) {
    if (!stopped) elapsed += dt;
  }
  bool running() const { return !stopped; }
};

}  // namespace game
