#include "game/runner/Swipes.h"

#include <cmath>

#include "engine/core/World.h"
#include "game/runner/Norrik.h"
#include "game/ui/Access.h"

namespace game {

namespace {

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

void Swipes::OnPointerClick(const eng::PointerEventData& e) {
  if (Access::TapControls(world())) Tap(e.position);
}

void Swipes::Tap(glm::vec2 at) {
  if (!InputAllowed() || rect.w <= 0.0f || rect.h <= 0.0f) return;
  Norrik* n = norrik.get();
  if (!n) return;
  const float x = (at.x - rect.x) / rect.w, y = (at.y - rect.y) / rect.h;
  if (x < 1.0f / 3.0f)
    n->MoveLeft();
  else if (x > 2.0f / 3.0f)
    n->MoveRight();
  else if (y >= 0.5f)
    JumpWithRandomFlip();
  else
    n->Slide();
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
  // Each move once a frame, in this order, however many of its keys went down.
  bool moves[kRunnerKeyCount] = {};
  for (const std::string& key : in.keysDown())
    if (std::optional<RunnerKey> m = Access::MoveForKey(world(), key)) moves[int(*m)] = true;
  if (moves[int(RunnerKey::Left)]) n->MoveLeft();
  if (moves[int(RunnerKey::Right)]) n->MoveRight();
  if (moves[int(RunnerKey::Jump)]) JumpWithRandomFlip();
  if (moves[int(RunnerKey::Slide)]) n->Slide();
}

}  // namespace game
