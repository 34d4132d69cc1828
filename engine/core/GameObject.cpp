#include "engine/core/GameObject.h"

#include "engine/core/World.h"

namespace eng {

GameObject::GameObject(World* world, std::string n) : name(std::move(n)), world_(world) {}

GameObject::~GameObject() = default;

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  world_->Register(raw);
  if (activeInHierarchy_ && world_->buildDepth_ == 0) world_->EnableComponent(raw);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active || destroyed_) return;
  activeSelf_ = active;
  RefreshActive();
}

void GameObject::OnParentChanged() {
  RefreshActive();
}

void GameObject::RefreshActive() {
  const Transform* p = transform.parent();
  const bool now = activeSelf_ && (p == nullptr || p->gameObject()->activeInHierarchy_);
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (world_->buildDepth_ == 0) {
    if (now)
      world_->Activated(this);
    else
      world_->Deactivated(this);
  }
  // Children follow, parent first. By index: a hook may reparent a child, and SetParent refreshes
  // whatever moves, so a visit repeated or skipped that way is harmless.
  for (size_t i = 0; i < transform.children().size(); ++i)
    transform.children()[i]->gameObject()->RefreshActive();
}

}  // namespace eng
