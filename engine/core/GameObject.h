#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace eng {

class World;

// A named, tagged scene object: a transform, ordered children and its components.
// Created and destroyed only through the World.
class GameObject : public Object {
 public:
  GameObject(World* world, std::string name);
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  Transform transform{this};

  World& world() const { return *world_; }
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Runs OnEnable/OnDisable at once, down the hierarchy (parent first).
  void SetActive(bool active);
  bool CompareTag(const std::string& t) const { return tag == t; }
  bool destroyed() const { return destroyed_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Component* base = raw;
    base->typeId_ = component_type::Id<T>();
    base->hooks_ = HooksOf<T>();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (!c->destroyed_)
        if (T* t = ComponentAs<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_)
      if (!c->destroyed_)
        if (T* t = ComponentAs<T>(c.get())) out.push_back(t);
  }
  // Searches this object, then its descendants depth-first; inactive ones only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : transform.children())
      if (T* t = c->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform; t; t = t->parent())
      if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  // The per-frame hooks T overrides: a hook T does not declare reads as the base class's no-op. A hook
  // T declares private cannot be named here and counts as overridden, which costs only a call.
  template <class T>
  static constexpr uint8_t HooksOf() {
    using Hook = void (Component::*)();
    uint8_t hooks = 0;
    if constexpr (!requires { &T::FixedUpdate; })
      hooks |= kHookFixedUpdate;
    else if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), Hook>)
      hooks |= kHookFixedUpdate;
    if constexpr (!requires { &T::Update; })
      hooks |= kHookUpdate;
    else if constexpr (!std::is_same_v<decltype(&T::Update), Hook>)
      hooks |= kHookUpdate;
    if constexpr (!requires { &T::LateUpdate; })
      hooks |= kHookLateUpdate;
    else if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Hook>)
      hooks |= kHookLateUpdate;
    return hooks;
  }
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents(out);
    for (Transform* c : transform.children()) c->gameObject()->CollectInChildren(out, includeInactive);
  }
  void Attach(std::unique_ptr<Component> c);
  void OnParentChanged();
  void RefreshActive();

  World* world_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  bool persistent_ = false;  // kept across scene loads (roots only)
  uint64_t serial_ = 0;      // creation number, its key in the world's list
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}

}  // namespace eng
