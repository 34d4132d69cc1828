#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <type_traits>

namespace eng {

class Component;

// Component classes get small integer ids on first use. A type lookup compares ids; whether a class is a
// kind of T (a base asked for) is worked out once per pair with a dynamic_cast and remembered, so lookups in
// a frame never walk the class hierarchy.
namespace component_type {

constexpr uint32_t kUnknown = UINT32_MAX;
constexpr uint32_t kRemembered = 512;  // ids past this still work, through a dynamic_cast each time

inline uint32_t Next() {
  static std::atomic<uint32_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

template <class T>
uint32_t Id() {
  static const uint32_t id = Next();
  return id;
}

// Per asked-for T: for each class id, 0 not worked out yet, 1 is a T, -1 is not.
template <class T>
std::array<std::atomic<int8_t>, kRemembered>& Known() {
  static std::array<std::atomic<int8_t>, kRemembered> known{};
  return known;
}

}  // namespace component_type

// What a component's class overrides of the per-frame hooks, so the world walks only those that have one.
enum ComponentHooks : uint8_t { kHookFixedUpdate = 1, kHookUpdate = 2, kHookLateUpdate = 4 };

}  // namespace eng
