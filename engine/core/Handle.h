#pragma once
#include <memory>
#include <new>

#include "engine/core/ObjectPool.h"

namespace eng {

// Shared by an object and every handle to it; cleared when the object is destroyed.
struct LifeToken {
  bool alive = true;
};

// Base of everything that can be destroyed and referred to by handle.
class Object {
 public:
  Object() : life_(std::make_shared<LifeToken>()) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { life_->alive = false; }
  const std::shared_ptr<LifeToken>& life() const { return life_; }
  bool alive() const { return life_->alive; }

  // Objects and components are made in the shared ObjectPool, so those made together lie together.
  static void* operator new(size_t size) { return ObjectPool::Shared().Allocate(size); }
  static void operator delete(void* block, size_t size) noexcept { ObjectPool::Shared().Free(block, size); }
  // Over-aligned kinds come from the general heap.
  static void* operator new(size_t size, std::align_val_t align) { return ::operator new(size, align); }
  static void operator delete(void* block, size_t, std::align_val_t align) noexcept {
    ::operator delete(block, align);
  }

 private:
  std::shared_ptr<LifeToken> life_;
};

// A lasting reference to a game object or component: reads empty once it is destroyed.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* p) : ptr_(p), life_(p ? p->life() : nullptr) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& other) : Handle(other.get()) {}

  T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Handle& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void Reset() {
    ptr_ = nullptr;
    life_.reset();
  }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> life_;
};

}  // namespace eng
