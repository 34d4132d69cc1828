/*
 * Forwards a component's calls to its GameObject and World, passing itself as the owner of its
 * routines and delayed calls. The way there is gameObject_, which is set on attaching, so a
 * component's constructor is too early for them.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace eng {

Transform& Component::transform() const {
  return gameObject_->transform;
}
World& Component::world() const {
  return gameObject_->world();
}
const std::string& Component::name() const {
  return gameObject_->name;
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  World& w = world();
  // Under an inactive object, or while buildDepth_ is above zero, only the flag changes and the
  // world is not told.
  if (!gameObject_->activeInHierarchy() || w.buildDepth_ > 0) return;
  if (enabled)
    w.EnableComponent(this);
  else
    w.DisableComponent(this);
}

void Component::StartRoutine(Routine routine) {
  world().StartRoutine(this, std::move(routine));
}
void Component::StopAllRoutines() {
  world().StopRoutines(this);
}
void Component::Invoke(std::function<void()> fn, float seconds) {
  world().AddInvoke(this, std::move(fn), seconds);
}
void Component::CancelInvoke() {
  world().CancelInvokes(this);
}
bool Component::IsInvoking() const {
  return world().HasInvokes(this);
}

}  // namespace eng
