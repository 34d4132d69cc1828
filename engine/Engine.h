#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioMix.h"
#include "engine/core/InputEvent.h"
#include "engine/core/World.h"
#include "engine/io/SystemClock.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/EventSystem.h"

namespace eng {

class KeyValueStore;

// One game instance: the world, its physics and UI input, and the frame that drives them.
// Step() is one frame, in this order:
//   1. input events -> keys and the UI event system (clicks, drags); then the work other threads
//      posted to world().mainThread (web replies, service events) runs, and a preferences store whose
//      writes failed tries them again
//   2. fixed steps of 0.02 s scaled time: every FixedUpdate, then the physics step
//   3. Start for newly enabled components, then every Update
//   4. routines and delayed calls whose time has come
//   5. every LateUpdate
//   6. render (3D, then UI) when a renderer is attached; audio voices to the device
//   7. end-of-frame waits
//   8. deferred destroys, then a requested scene load
class Engine {
 public:
  Engine(uint32_t seed, KeyValueStore* store);
  ~Engine();

  World& world() { return world_; }
  PhysicsWorld& physics() { return *physics_; }
  EventSystem& events() { return events_; }
  RenderSettings& renderSettings() { return settings_; }

  void QueueInput(const InputEvent& e) { input_.push_back(e); }
  void Step(float realSeconds);
  void SetScreenSize(int width, int height);
  glm::ivec2 screenSize() const { return screen_; }
  void SetRenderer(Renderer* r) { renderer_ = r; }
  void SetAudio(AudioDevice* a) { audio_ = a; }
  bool quitRequested() const { return quit_; }
  bool fullscreenToggleRequested() { return std::exchange(toggleFullscreen_, false); }

  // Builds the draw lists of the current scene (also used for screenshots and benchmarks).
  void Gather(RenderFrame& frame);
  void GatherAudio(std::vector<AudioVoice>& voices);
  const RenderFrame& lastFrame() const { return frame_; }
  // Where the drawing of `t` is moved from its transform this frame: the offset of the physics body it
  // belongs to, interpolated between the body's last two steps (zero outside a body).
  glm::vec3 DrawOffset(const Transform& t) const;

 private:
  void ProcessInput();

  World world_;
  std::unique_ptr<PhysicsWorld> physics_;
  EventSystem events_;
  KeyValueStore* store_;  // the world's preferences; may be null
  RenderSettings settings_;
  SystemClock clock_;  // the default Clock service
  std::vector<InputEvent> input_;
  std::vector<InputEvent> processing_;
  RenderFrame frame_;
  std::vector<AudioVoice> voices_;
  std::vector<UiNode> uiNodes_;
  std::vector<std::pair<const Transform*, glm::vec3>> drawOffsets_;  // this frame's, from the physics world
  Renderer* renderer_ = nullptr;
  AudioDevice* audio_ = nullptr;
  glm::ivec2 screen_{1080, 1920};
  bool quit_ = false;
  bool toggleFullscreen_ = false;
};

}  // namespace eng
