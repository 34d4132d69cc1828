/*
 * Replaces the global new and delete so that each plain or array new adds one to a shared counter,
 * then uses malloc; the deletes free without counting.
 */
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include "bench/AllocCounter.h"

#include <cstdlib>
#include <new>

namespace bench {
std::atomic<long> allocations{0};
}

void* operator new(size_t n) {
  bench::allocations.fetch_add(1, std::memory_order_relaxed);
  // A zero size asks for one byte, since malloc(0) may return null.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) {
  bench::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
  std::free(p);
}
