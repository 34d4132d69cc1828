#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

// Hands work from any thread to the game thread. Worker threads (web requests, the ad network, the
// services) Post their results; the engine Drains the queue once per frame, right after input, so every
// posted call runs on the main thread between two frames' input and fixed steps, in the order posted.
class MainThreadQueue {
 public:
  // Thread-safe; the call runs at the next Drain.
  void Post(std::function<void()> work);
  // Main thread only. Runs what was posted before this call; work posted meanwhile waits for the next one.
  void Drain();
  size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queued_;
  std::vector<std::function<void()>> running_;
};

}  // namespace eng
