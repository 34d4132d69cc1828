/*
 * Checks the screen size each frame and recomputes the height only when it differs from the last
 * one placed for. The offset is added to the first y seen, not to the current one.
 */
#include "game/effects/UpdateYPosition.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiTree.h"
#include "engine/ui/Widgets.h"

namespace game {

void UpdateYPosition::Update() {
  const eng::EventSystem* events = world().GetService<eng::EventSystem>();
  if (events && events->screenSize() != placedFor_) UpdateSize();
}

void UpdateYPosition::UpdateSize() {
  glm::vec3& p = transform().localPosition;
  if (!hasBaseY_) {
    baseY_ = p.y;
    hasBaseY_ = true;
  }
  const eng::Canvas* canvas = gameObject()->GetComponentInParent<eng::Canvas>();
  const glm::vec2 reference = canvas ? canvas->referenceResolution : glm::vec2(1080.0f, 1920.0f);
  const eng::EventSystem* events = world().GetService<eng::EventSystem>();
  const glm::vec2 screen = events ? events->screenSize() : reference;
  placedFor_ = events ? screen : glm::vec2(0.0f);
  // The canvas fits the reference inside the screen, so a taller screen shows extra canvas height.
  const float canvasHeight = screen.y / eng::CanvasScale(screen, reference);
  // A 1080 x 2400 screen with a 1080 x 1920 reference has scale 1, so extra is 480 and a fraction
  // of 0.5 lifts by 240.
  const float extra = std::max(0.0f, canvasHeight - reference.y);
  p.y = baseY_ + fraction * extra;
}

}  // namespace game
