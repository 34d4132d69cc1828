#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioMix.h"
#include "engine/core/InputEvent.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSettings.h"
#include "engine/services/SystemClock.h"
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
//   6. render (3D, then UI) when a renderer is attached and the step presents; audio voices to the device
//   7. end-of-frame waits
//   8. deferred destroys, then a requested scene load
// The game's rules advance only in steps of kStep (headless, the window and the browser alike): a display frame
// takes as many steps as its time makes due (StepClock) and presents only the last, drawn between the state
// before that step and after it (SetDrawBlend), so a frame's duration never changes what happens.
class Engine {
 public:
  Engine(uint32_t seed, KeyValueStore* store);
  ~Engine();

  World& world() { return world_; }
  PhysicsWorld& physics() { return *physics_; }
  EventSystem& events() { return events_; }
  RenderSettings& renderSettings() { return settings_; }

  static constexpr float kStep = 1.0f / 60.0f;  // one step of the rules, real seconds

  // Pointer positions are kept to a quarter pixel, and a move following a move of the same pointer replaces
  // it: a step sees where each pointer ended, as every backend and a replay give it alike.
  void QueueInput(const InputEvent& e);
  // One step of `realSeconds` (kStep everywhere a run is played). `present`: draw and sound at its end.
  void Step(float realSeconds, bool present = true);
  // Draws the current state again (a display frame that took no step), blended as SetDrawBlend says.
  void Present();
  // Where between the state before the last presenting step (0) and after it (1) the drawing stands.
  void SetDrawBlend(float blend) { blend_ = blend; }
  // Sees every input event as the step handles it, in order (replays record through it).
  void SetInputObserver(std::function<void(const InputEvent&)> observer) {
    inputObserver_ = std::move(observer);
  }
  // Called at the end of every step, after its scene load.
  void SetStepObserver(std::function<void()> observer) { stepObserver_ = std::move(observer); }
  // Drawn over the frame, after the scene's interface (the replay's progress bar).
  void SetOverlay(std::function<void(RenderFrame&)> overlay) { overlay_ = std::move(overlay); }
  void SetScreenSize(int width, int height);
  glm::ivec2 screenSize() const { return screen_; }
  // Draws into a target of this size rather than the screen's (a replay's screen shown in a smaller window);
  // zero: the screen's.
  void SetRenderSize(glm::ivec2 size) { renderSize_ = size; }
  void SetRenderer(Renderer* r) { renderer_ = r; }
  Renderer* renderer() const { return renderer_; }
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
  void Render();
  // The world positions of what is drawn, before a presenting step runs: where blending starts from.
  void KeepDrawnPositions();
  glm::vec3 Blended(const Transform& t, const glm::vec3& now) const;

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
  glm::ivec2 renderSize_{0, 0};
  std::function<void(const InputEvent&)> inputObserver_;
  std::function<void()> stepObserver_;
  std::function<void(RenderFrame&)> overlay_;
  std::unordered_map<const Transform*, glm::vec3> drawnBefore_;
  float blend_ = 1.0f;
  bool quit_ = false;
  bool toggleFullscreen_ = false;
};

}  // namespace eng
