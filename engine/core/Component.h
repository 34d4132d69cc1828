#pragma once
#include <cstdint>
#include <functional>
#include <type_traits>
#include <string>

#include "engine/core/Collision.h"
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

  // The per-frame hooks a component type overrides; the world walks only the components that have each.
  enum Hook : uint8_t { kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4 };
  template <class T>
  static constexpr uint8_t HooksOf();

 private:
  friend class GameObject;
  friend class World;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool inEnabledState_ = false;  // OnEnable called and no OnDisable since
  bool destroyed_ = false;       // destroy queued or done
  uint8_t hooks_ = kFixedUpdateHook | kUpdateHook | kLateUpdateHook;
  uint64_t order_ = 0;  // registration order: Start runs in it
};

// `&T::Update` has the type of the class that declares Update: Component's own when T keeps the empty
// base hook. A hook T declares private cannot be named here and counts as overridden (a wasted call).
template <class T>
constexpr uint8_t Component::HooksOf() {
  using Hook = void (Component::*)();
  uint8_t hooks = 0;
  if constexpr (!requires { &T::FixedUpdate; })
    hooks |= kFixedUpdateHook;
  else if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), Hook>)
    hooks |= kFixedUpdateHook;
  if constexpr (!requires { &T::Update; })
    hooks |= kUpdateHook;
  else if constexpr (!std::is_same_v<decltype(&T::Update), Hook>)
    hooks |= kUpdateHook;
  if constexpr (!requires { &T::LateUpdate; })
    hooks |= kLateUpdateHook;
  else if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Hook>)
    hooks |= kLateUpdateHook;
  return hooks;
}

}  // namespace eng
