#pragma once
#include <functional>
#include <string>

#include "engine/core/Collision.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace eng {

class GameObject;
class Transform;
class World;

// Base of every scene component. The world calls the hooks in this order over an object's life:
//   Awake (once, when the object is first active) -> OnEnable -> Start (before the first Update)
//   -> FixedUpdate / Update / LateUpdate each frame while active and enabled
//   -> OnDisable (on deactivation) -> OnDestroy (children first).
// Contact hooks come from the physics step; pause and focus hooks from the platform.
class Component : public Object {
 public:
  ~Component() override = default;

  GameObject* gameObject() const { return gameObject_; }
  Transform& transform() const;
  World& world() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;

  // Starts a routine at once; it runs until its first wait before this call returns.
  void StartRoutine(Routine routine);
  void StopAllRoutines();
  // Calls fn after `seconds` of scaled time; survives deactivation, not destruction.
  void Invoke(std::function<void()> fn, float seconds);
  template <class T>
  void Invoke(void (T::*method)(), float seconds) {
    T* self = static_cast<T*>(this);
    Invoke([self, method] { (self->*method)(); }, seconds);
  }
  void CancelInvoke();
  bool IsInvoking() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnTriggerEnter(const Collision&) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}

 private:
  friend class GameObject;
  friend class World;
  template <class T>
  friend T* ComponentAs(Component* c);
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool inEnabledState_ = false;  // OnEnable called and no OnDisable since
  bool destroyed_ = false;       // destroy queued or done
  uint8_t hooks_ = kHookFixedUpdate | kHookUpdate | kHookLateUpdate;  // ComponentHooks its class overrides
  uint32_t typeId_ = component_type::kUnknown;                        // its class's id
  uint64_t order_ = 0;  // when it was added: Start runs in this order
};

// The component as a T, or null; a comparison of class ids (see ComponentType.h).
template <class T>
T* ComponentAs(Component* c) {
  if constexpr (std::is_same_v<T, Component>) {
    return c;
  } else if constexpr (!std::is_base_of_v<Component, T>) {
    return dynamic_cast<T*>(c);
  } else {
    const uint32_t id = c->typeId_;
    if (id == component_type::Id<T>()) return static_cast<T*>(c);
    if (id >= component_type::kRemembered) return dynamic_cast<T*>(c);
    std::atomic<int8_t>& known = component_type::Known<T>()[id];
    int8_t is = known.load(std::memory_order_relaxed);
    if (is == 0) {
      is = dynamic_cast<T*>(c) ? 1 : -1;
      known.store(is, std::memory_order_relaxed);
    }
    return is > 0 ? static_cast<T*>(c) : nullptr;
  }
}

}  // namespace eng
