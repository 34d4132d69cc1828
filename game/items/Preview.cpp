/*
 * Restarts a grow-in from nothing each time the object is enabled, driven by a GrowShrink
 * component that is added on first use and kept for later openings.
 */
#include "game/items/Preview.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/effects/GrowShrink.h"
#include "game/ui/Access.h"

namespace game {

void Preview::OnEnable() {
  // Zeroed first, so a reopened view does not begin at its earlier size.
  transform().localScale = glm::vec3(0.0f);
  GrowShrink* grow = GetComponent<GrowShrink>();
  if (!grow) grow = gameObject()->AddComponent<GrowShrink>();
  grow->speed = speed;
  grow->SetEnabled(true);
  if (Access::ReducedMotion(world())) transform().localScale = grow->maxScale;  // there at once, not growing
}

void Preview::OnDisable() {
  world().log.Debug("called dis");
  if (GrowShrink* grow = GetComponent<GrowShrink>()) grow->SetEnabled(false);
}

}  // namespace game
