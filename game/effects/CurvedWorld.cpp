/*
 * Writes the bend and haze into the world's render settings once per enable, not every frame.
 */
#include "game/effects/CurvedWorld.h"

#include "engine/core/World.h"
#include "engine/render/RenderSettings.h"

namespace game {

void CurvedWorld::OnEnable() {
  if (auto* s = world().GetService<eng::RenderSettings>()) {
    s->curve.enabled = true;
    s->curve.bendY = bendY;
    s->curve.bendX = bendX;
    s->light.fogStart = hazeStart;
    s->light.fogEnd = hazeEnd;
  }
}

void CurvedWorld::OnDisable() {
  // The fog distances keep the values set in OnEnable().
  if (auto* s = world().GetService<eng::RenderSettings>()) s->curve.enabled = false;
}

}  // namespace game
