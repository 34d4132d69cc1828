#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace game {

// Builds the game scene once ahead of time, in a world of its own on a thread of its own, so what its build
// makes once for the whole process (the procedural meshes, the merged ones, the materials, the sounds) is
// ready when the game builds the scene for itself: that build then costs what a reload does. The world is
// reached as the launch reaches it, through the loading scene, with a memory store and no services, log or
// renderer; nothing it does reaches the game's. It keeps its scene until `Release`, since merged meshes live
// only while a scene draws them, and lets it go on its own thread.
class SceneAhead {
 public:
  explicit SceneAhead(uint32_t seed);
  // Releases, then waits for the thread.
  ~SceneAhead();
  SceneAhead(const SceneAhead&) = delete;
  SceneAhead& operator=(const SceneAhead&) = delete;

  // The game has built its own scene: the world may go. Returns at once.
  void Release();
  // Waits for the build; whether the scene came in.
  bool WaitBuilt();

 private:
  void Run(uint32_t seed);

  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;  // under mutex_: the build has ended
  bool built_ = false;
  bool released_ = false;
  std::thread thread_;  // last: it starts once everything above is in place
};

}  // namespace game
