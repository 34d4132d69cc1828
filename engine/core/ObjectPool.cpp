/*
 * Serves small blocks from slabs, one size class at a time: Allocate reuses a freed block if the
 * class has one, else cuts the next from the newest slab. Blocks carry no header, so Free must be
 * given the size Allocate got; that alone picks the class or the general heap. One mutex guards
 * the classes, slabs and live count.
 */
#include "engine/core/ObjectPool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define NORRIK_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NORRIK_POOL_ASAN 1
#endif
#endif

#ifdef NORRIK_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace eng {

namespace {
constexpr std::align_val_t kSlabAlign{64};
}

ObjectPool& ObjectPool::Shared() {
  // Never destroyed: objects kept in statics may be freed after every other static has gone.
  static ObjectPool* pool = new ObjectPool;
  return *pool;
}

ObjectPool::~ObjectPool() {
  for (void* slab : slabs_) {
    // The heap may reuse this memory, so its poison is lifted first.
    POOL_UNPOISON(slab, kSlabBytes);
    ::operator delete(slab, kSlabAlign);
  }
}

void* ObjectPool::Allocate(size_t size) {
  if (size == 0) size = 1;
  if (size > kLargest) return ::operator new(size);
  // 40 bytes gives index 2 and a 48-byte block; 1024 gives 63, the last class.
  const size_t index = (size - 1) / kGranule;
  const size_t blockBytes = (index + 1) * kGranule;
  std::lock_guard lock(mutex_);
  SizeClass& sc = classes_[index];
  void* block;
#ifndef NORRIK_POOL_ASAN
  if (!sc.free.empty()) {
    block = sc.free.back();
    sc.free.pop_back();
  } else
#endif
  {
    // Both pointers start null, so a class's first request lands here too. A tail too short for a
    // block stays unused: 48-byte blocks fit 1365 times, leaving 16 bytes.
    if (size_t(sc.end - sc.next) < blockBytes) {
      // Everything that may throw comes before anything changes; the free list then has room for every
      // block cut so far, so a Free never allocates.
      slabs_.reserve(slabs_.size() + 1);
#ifndef NORRIK_POOL_ASAN
      sc.free.reserve(sc.cut + kSlabBytes / blockBytes);
#endif
      char* slab = static_cast<char*>(::operator new(kSlabBytes, kSlabAlign));
      slabs_.push_back(slab);
      POOL_POISON(slab, kSlabBytes);
      sc.next = slab;
      sc.end = slab + kSlabBytes;
    }
    block = sc.next;
    sc.next += blockBytes;
    ++sc.cut;
  }
  POOL_UNPOISON(block, blockBytes);
  ++live_;
  return block;
}

void ObjectPool::Free(void* block, size_t size) {
  if (!block) return;
  if (size == 0) size = 1;
  if (size > kLargest) {
    ::operator delete(block);
    return;
  }
  const size_t index = (size - 1) / kGranule;
  std::lock_guard lock(mutex_);
  POOL_POISON(block, (index + 1) * kGranule);
#ifndef NORRIK_POOL_ASAN
  classes_[index].free.push_back(block);
#endif
  --live_;
}

size_t ObjectPool::liveBlocks() const {
  std::lock_guard lock(mutex_);
  return live_;
}

}  // namespace eng
