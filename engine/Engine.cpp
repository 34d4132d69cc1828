/*
 * Runs one game instance step by step: queued input becomes event-system calls and key state, the
 * world and physics advance, and the result is flattened into a draw list and a voice list. Input
 * waits in input_ until a step takes it, so nothing acts on the world between steps. A presenting
 * step first records where things stand, and Gather later blends from those positions to the new
 * ones. Present redraws through the same path without advancing anything.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/UiDisplay.h"
#include "engine/ui/Widgets.h"

namespace eng {

// Physics and the event system are built on world_, so world_ must stay declared before them. The
// services are registered as bare pointers to members, which therefore have to keep their
// addresses while the world uses them.
Engine::Engine(uint32_t seed, KeyValueStore* store)
    : world_(seed), physics_(std::make_unique<PhysicsWorld>(world_)), events_(world_), store_(store) {
  world_.SetPrefs(store);
  world_.SetService<PhysicsWorld>(physics_.get());
  world_.SetService<EventSystem>(&events_);
  world_.SetService<RenderSettings>(&settings_);
  world_.SetService<Clock>(&clock_);
  events_.SetScreenSize(glm::vec2(screen_));
}

// Members are destroyed in reverse order, so without this call physics_ would be gone before the
// world's components.
Engine::~Engine() {
  // Components unregister from physics while the world tears down.
  world_.Clear();
}

void Engine::SetScreenSize(int width, int height) {
  // A size of zero becomes one pixel, so the event system and the interface layout never get an
  // empty screen.
  screen_ = {std::max(1, width), std::max(1, height)};
  events_.SetScreenSize(glm::vec2(screen_));
}

void Engine::QueueInput(const InputEvent& in) {
  InputEvent e = in;
  const bool pointer = e.kind == InputEvent::Kind::PointerDown || e.kind == InputEvent::Kind::PointerMove ||
                       e.kind == InputEvent::Kind::PointerUp || e.kind == InputEvent::Kind::Wheel;
  if (pointer) {
    // With the usual rounding mode, 10.3 becomes 41.2, then 41, then 10.25.
    e.x = std::nearbyint(e.x * 4.0f) * 0.25f;
    e.y = std::nearbyint(e.y * 4.0f) * 0.25f;
  }
  if (e.kind == InputEvent::Kind::PointerMove && !input_.empty()) {
    InputEvent& last = input_.back();
    // Only the newest queued event is compared, so a press or another pointer's move in between
    // keeps both moves and their order.
    if (last.kind == InputEvent::Kind::PointerMove && last.pointerId == e.pointerId) {
      last.x = e.x;
      last.y = e.y;
      return;
    }
  }
  input_.push_back(std::move(e));
}

void Engine::ProcessInput() {
  processing_.clear();
  // The swap lets a handler queue more input without disturbing this loop; such events wait for
  // the next step. Both vectors keep their storage.
  processing_.swap(input_);
  for (const InputEvent& e : processing_) {
    if (inputObserver_) inputObserver_(e);
    switch (e.kind) {
      case InputEvent::Kind::PointerDown:
        events_.PointerDown(e.pointerId, {e.x, e.y});
        break;
      case InputEvent::Kind::PointerMove:
        events_.PointerMove(e.pointerId, {e.x, e.y});
        break;
      case InputEvent::Kind::PointerUp:
        events_.PointerUp(e.pointerId, {e.x, e.y});
        break;
      case InputEvent::Kind::KeyDown:
        world_.input.PressKey(e.key);
        break;
      case InputEvent::Kind::KeyUp:
        world_.input.ReleaseKey(e.key);
        break;
      case InputEvent::Kind::Quit:
        quit_ = true;
        break;
      case InputEvent::Kind::Resize:
        // For a resize, x and y carry the new width and height.
        SetScreenSize(int(e.x), int(e.y));
        break;
      case InputEvent::Kind::ApplicationPause:
        world_.SendApplicationPause(e.flag);
        break;
      case InputEvent::Kind::ApplicationFocus:
        world_.SendApplicationFocus(e.flag);
        break;
      case InputEvent::Kind::ToggleFullscreen:
        toggleFullscreen_ = true;
        break;
      case InputEvent::Kind::Wheel:
        events_.Wheel({e.x, e.y}, e.wheel);
        break;
    }
  }
}

void Engine::Step(float realSeconds, bool present) {
  // Must come before anything in the step moves. When a display frame takes two steps, only the
  // second records positions, so blending spans that last step alone.
  if (present && renderer_) KeepDrawnPositions();
  world_.BeginFrame(realSeconds);
  ProcessInput();
  world_.mainThread.Drain();
  if (store_) store_->RetryWrites();
  // This may run no times at all: at normal time scale six steps of 1/60 s make 0.1 s, which is
  // five fixed steps of 0.02 s.
  while (world_.TakeFixedStep()) {
    world_.RunFixedUpdate();
    physics_->Step(Time::fixedDeltaTime);
  }
  world_.EndFixedSteps();
  world_.RunUpdate();
  world_.RunRoutines();
  world_.RunLateUpdate();
  if (present) {
    Render();
    if (audio_) {
      GatherAudio(voices_);
      audio_->Submit(voices_);
    }
  }
  world_.RunEndOfFrame();
  world_.EndFrame();
  if (stepObserver_) stepObserver_();
}

// Gathers afresh instead of reusing frame_, so a blend set since the last drawing takes effect. No
// voices are submitted.
void Engine::Present() {
  Render();
}

void Engine::Render() {
  if (!renderer_) return;
  Gather(frame_);
  // Has to follow Gather, which clears the frame.
  if (overlay_) overlay_(frame_);
  // Only the target size changes here; Gather still lays out the interface in screen_ pixels.
  const glm::ivec2 size = renderSize_.x > 0 ? renderSize_ : screen_;
  renderer_->Render(frame_, size.x, size.y);
}

void Engine::KeepDrawnPositions() {
  // The keys are bare pointers, so the map is rebuilt each time rather than keeping entries for
  // destroyed transforms.
  drawnBefore_.clear();
  for (Camera* c : world_.FindObjectsOfType<Camera>())
    drawnBefore_[&c->transform()] = c->transform().position();
  for (MeshRenderer* r : world_.FindObjectsOfType<MeshRenderer>())
    drawnBefore_[&r->transform()] = glm::vec3(r->transform().LocalToWorld()[3]);
}

glm::vec3 Engine::Blended(const Transform& t, const glm::vec3& now) const {
  // What moved further in one step than anything in the game runs (a piece laid again at the far end, an
  // object new since) is drawn where it is.
  constexpr float kLongestStep = 3.0f;
  if (blend_ >= 1.0f) return now;
  auto it = drawnBefore_.find(&t);
  if (it == drawnBefore_.end()) return now;
  const glm::vec3 d = now - it->second;
  if (glm::dot(d, d) > kLongestStep * kLongestStep) return now;
  // Going from x = 1 to x = 1.2 with a blend of 0.25 draws at 1.05.
  return it->second + d * blend_;
}

glm::vec3 Engine::DrawOffset(const Transform& t) const {
  // Walks up from the transform itself, so a part hanging under a body moves with it, and the
  // nearest body wins.
  for (const Transform* p = &t; p; p = p->parent())
    for (const auto& [body, offset] : drawOffsets_)
      if (body == p) return offset;
  return glm::vec3(0.0f);
}

void Engine::Gather(RenderFrame& frame) {
  frame.Clear();
  // 3D: the active camera of the highest depth, the first of equals.
  Camera* cam = nullptr;
  for (Camera* c : world_.FindObjectsOfType<Camera>())
    if (c->isActiveAndEnabled() && (!cam || c->depth > cam->depth)) cam = c;
  // With no active camera the 3D part is skipped, but the interface below is still gathered.
  if (cam) {
    frame.has3d = true;
    const Transform& t = cam->transform();
    const glm::vec3 pos = Blended(t, t.position());
    const glm::quat rot = t.rotation();
    // The world is left-handed (a camera looking along +z sees +x on its right), GL's view space is
    // right-handed: look along the camera's +z, then mirror x so the right stays on the right.
    const glm::vec3 fwd = rot * glm::vec3(0, 0, 1), up = rot * glm::vec3(0, 1, 0);
    frame.camera.view =
        glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f)) * glm::lookAt(pos, pos + fwd, up);
    frame.camera.position = pos;
    frame.camera.fovY = cam->fieldOfView;
    frame.camera.nearClip = cam->nearClipPlane;
    frame.camera.farClip = cam->farClipPlane;
    frame.camera.clearColor = cam->backgroundColor;
    frame.light = settings_.light;
    // One directional light is drawn: the most recently created active one, so a menu or stage light
    // placed after the world's main light takes over while it is on.
    frame.light.intensity = 0.0f;
    // Each active light overwrites the one before, so the last one found wins. With none active
    // the intensity stays zero.
    for (Light* l : world_.FindObjectsOfType<Light>())
      if (l->isActiveAndEnabled()) {
        frame.light.direction = l->transform().forward();
        frame.light.color = l->color;
        frame.light.intensity = l->intensity;
      }
    frame.curve = settings_.curve;
    // Physics bodies are drawn between their last two steps, so frames at any rate move them smoothly.
    physics_->CollectDrawOffsets(world_.FixedStepFraction(), drawOffsets_);
    for (MeshRenderer* r : world_.FindObjectsOfType<MeshRenderer>()) {
      if (!r->isActiveAndEnabled() || !r->mesh || !r->material) continue;
      DrawItem item{r->mesh.get(), r->material.get(), r->transform().LocalToWorld()};
      // A physics body is drawn between its own last two steps, everything else between the last two steps
      // of the rules.
      const glm::vec3 offset = drawOffsets_.empty() ? glm::vec3(0.0f) : DrawOffset(r->transform());
      // Offset and blend are alternatives, so a moving body is not shifted twice. The translation
      // is applied on the left to move the model in world space, whatever its own rotation or
      // scale.
      if (offset != glm::vec3(0.0f))
        item.model = glm::translate(glm::mat4(1.0f), offset) * item.model;
      else if (blend_ < 1.0f)
        item.model[3] = glm::vec4(Blended(r->transform(), glm::vec3(item.model[3])), 1.0f);
      (r->material->transparent ? frame.transparent : frame.opaque).push_back(item);
    }
    // Farthest first, so nearer surfaces blend over those behind them. Distance is taken to each
    // model's origin, after blending.
    std::sort(frame.transparent.begin(), frame.transparent.end(), [&](const DrawItem& a, const DrawItem& b) {
      return glm::distance(glm::vec3(a.model[3]), pos) > glm::distance(glm::vec3(b.model[3]), pos);
    });
  }
  // UI, in draw order, in pixels with y down.
  const glm::vec2 screen(screen_);
  WalkUi(world_, screen, uiNodes_);
  const float textScale = world_.Owned<UiDisplay>().textScale;
  for (const UiNode& n : uiNodes_) {
    // Flips y by measuring from the rectangle's top edge. On a screen 1920 high with scale 2, x
    // 10, y 100, width 50 and height 30 give left 20, top 1660, width 100 and height 60.
    auto toPx = [&](const Rect& r) {
      return glm::vec4(r.x * n.scale, screen.y - (r.y + r.h) * n.scale, r.w * n.scale, r.h * n.scale);
    };
    UiClip clip;
    if (n.clipped) {
      clip.enabled = true;
      clip.rect = toPx(n.clip);
    }
    // The image is pushed before the same node's text, so the text lands on top.
    if (auto* img = n.object->GetComponent<Image>(); img && img->isActiveAndEnabled()) {
      UiCommand cmd;
      cmd.kind = UiCommand::Kind::Image;
      cmd.image.rect = toPx(n.rect);
      cmd.image.rotation = n.object->transform.localEulerAngles().z;
      glm::vec4 color = img->color;
      if (auto* b = n.object->GetComponent<Button>()) color *= b->CurrentTint();
      cmd.image.color = color;
      cmd.image.picture = img->picture;
      cmd.image.radial = img->radial;
      cmd.image.radialFill = img->fillAmount;
      // The smaller of the two scales keeps corners from growing too large on an unevenly scaled
      // image.
      cmd.image.cornerRadius = img->cornerRadius * n.scale * std::min(n.uiScale.x, n.uiScale.y);
      cmd.image.clip = clip;
      frame.ui.push_back(std::move(cmd));
    }
    if (auto* txt = n.object->GetComponent<Text>(); txt && txt->isActiveAndEnabled() && !txt->text.empty()) {
      UiCommand cmd;
      cmd.kind = UiCommand::Kind::Text;
      cmd.text.rect = toPx(n.rect);
      cmd.text.text = txt->text;
      cmd.text.size = txt->fontSize * n.scale * n.uiScale.y * textScale;
      cmd.text.color = txt->color;
      cmd.text.align = txt->align;
      cmd.text.top = txt->alignTop;
      cmd.text.bold = txt->bold;
      cmd.text.shrinkToFit = txt->shrinkToFit;
      // Enlarged text can outgrow a box laid out for normal size, so fitting is requested only
      // above 1.
      cmd.text.fitBox = textScale > 1.0f;
      cmd.text.clip = clip;
      frame.ui.push_back(std::move(cmd));
    }
  }
}

void Engine::GatherAudio(std::vector<AudioVoice>& voices) {
  voices.clear();
  for (AudioSource* s : world_.FindObjectsOfType<AudioSource>()) {
    // A muted source is left out of the list, while a pause travels along as a flag.
    if (!s->isActiveAndEnabled() || !s->isPlaying() || s->mute) continue;
    voices.push_back(AudioVoice{s->sourceId(), s->playSerial(), s->clip(), s->volume, s->loop, s->paused()});
  }
}

}  // namespace eng
