#pragma once

namespace eng {

// Game clock. Scaled frame time is the real one capped at 1/3 s, times the time scale.
struct Time {
  float timeScale = 1.0f;
  float deltaTime = 0.0f;          // scaled seconds of this frame (0.02 inside fixed steps)
  float unscaledDeltaTime = 0.0f;  // real seconds of this frame
  float time = 0.0f;               // scaled seconds since start
  float unscaledTime = 0.0f;       // real seconds since start
  float fixedTime = 0.0f;          // scaled seconds of fixed steps taken
  long frameCount = 0;
  static constexpr float fixedDeltaTime = 0.02f;
  static constexpr float maximumDeltaTime = 1.0f / 3.0f;
};

}  // namespace eng
