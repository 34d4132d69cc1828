/*
 * Chooses between the shared material and a private copy in the opposite state, and gives the
 * renderer whichever matches `transparent`.
 */
#include "game/effects/Transparency.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"

namespace game {

void Transparency::Apply() {
  auto* r = GetComponent<eng::MeshRenderer>();
  if (!r) return;
  // Taken only while still empty, since on later calls the renderer may already hold the instance.
  if (!shared_) shared_ = r->material;
  if (!shared_) return;
  if (transparent == shared_->transparent) {
    r->material = shared_;
    return;
  }
  if (!instance_) {
    instance_ = std::make_shared<eng::Material>(*shared_);
    instance_->transparent = transparent;
    instance_->doubleSided = transparent || shared_->doubleSided;
    instance_->color.w = transparent ? std::min(shared_->color.w, kAlpha) : 1.0f;
    instance_->name = shared_->name + (transparent ? " (see-through)" : " (solid)");
  }
  r->material = instance_;
}

}  // namespace game
