#include "game/runner/Swipes.h"

#include <cmath>

#include "engine/core/World.h"
#include "game/runner/MoveKeys.h"
#include "game/runner/Norrik.h"

namespace game {

namespace {

bool AnyKeyDown(const eng::Input& in, RunnerKey command) {
  for (const std::string& k : BoundKeys(command))
    if (in.GetKeyDown(k)) return true;
  return false;
}

// The button when it is shown and can be pressed.
eng::Button* LiveButton(const eng::Handle<eng::Button>& button) {
  eng::Button* b = button.get();
  return b && b->isActiveAndEnabled() && b->interactable ? b : nullptr;
}

}  // namespace

bool Swipes::InputAllowed() const {
  return world().time.timeScale > 0.1f;
}

void Swipes::JumpWithRandomFlip() {
  // Half of the jumps show the back flip.
  if (Norrik* n = norrik.get()) n->Jump(world().random.Range(0, 2) == 0);
}

void Swipes::OnEndDrag(const eng::PointerEventData& e) {
  Swipe(e.pressPosition, e.position);
}

void Swipes::Swipe(glm::vec2 press, glm::vec2 end) {
  if (!InputAllowed()) return;
  Norrik* n = norrik.get();
  if (!n) return;
  glm::vec2 v = end - press;
  const float len = std::sqrt(v.x * v.x + v.y * v.y);
  v = len > 0.0f ? v / len : glm::vec2(0.0f);
  if (std::abs(v.x) > std::abs(v.y)) {
    if (v.x > 0.0f)
      n->MoveRight();
    else
      n->MoveLeft();
  } else if (v.y > 0.0f) {  // ties count as vertical
    JumpWithRandomFlip();
  } else {
    n->Slide();
  }
}

// Escape does what the shown button would: pause (GameManager::Stop) or resume behind the countdown
// (GameManager::Resume), with whatever else the scene binds to those buttons.
void Swipes::TogglePause() {
  if (eng::Button* pause = LiveButton(pauseButton))
    pause->Click();
  else if (eng::Button* resume = LiveButton(resumeButton))
    resume->Click();
}

void Swipes::Update() {
  const eng::Input& in = world().input;
  if (in.GetKeyDown("Escape")) {
    TogglePause();
    return;
  }
  if (!InputAllowed()) return;
  Norrik* n = norrik.get();
  if (!n) return;
  if (AnyKeyDown(in, RunnerKey::Left)) n->MoveLeft();
  if (AnyKeyDown(in, RunnerKey::Right)) n->MoveRight();
  if (AnyKeyDown(in, RunnerKey::Jump)) JumpWithRandomFlip();
  if (AnyKeyDown(in, RunnerKey::Slide)) n->Slide();
}

}  // namespace game
