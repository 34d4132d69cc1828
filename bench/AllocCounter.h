#pragma once
#include <atomic>

// Every C++ allocation in the benchmark binary is counted here (one global operator new for all benches).
namespace bench {
extern std::atomic<long> allocations;
inline long Allocations() {
  return allocations.load(std::memory_order_relaxed);
}
}  // namespace bench
