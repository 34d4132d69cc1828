#pragma once
#include <cstddef>
#include <mutex>
#include <vector>

namespace eng {

// Where game objects and components live (Object's operator new). Blocks of one size class (16-byte steps
// up to kLargest bytes) are cut from 64 KiB slabs in order, so objects made one after another lie one after
// another and the frame's walks over them read memory in order, not all over the heap. A freed block goes
// back to its class and is the next one handed out there; slabs are kept for reuse. Larger objects come from
// the general heap. Safe from any thread. In AddressSanitizer builds a freed block stays poisoned and is never
// handed out again, so a use after free is caught however late it comes.
class ObjectPool {
 public:
  static constexpr size_t kGranule = 16;
  static constexpr size_t kLargest = 1024;
  static constexpr size_t kSlabBytes = 64 * 1024;

  static ObjectPool& Shared();

  void* Allocate(size_t size);
  void Free(void* block, size_t size);
  size_t liveBlocks() const;  // pooled blocks handed out and not freed

  ObjectPool() = default;
  ~ObjectPool();
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

 private:
  struct SizeClass {
    std::vector<void*> free;  // freed blocks, the last freed on top
    char* next = nullptr;     // the uncut rest of the newest slab
    char* end = nullptr;
    size_t cut = 0;  // blocks cut from slabs so far
  };
  static constexpr size_t kClasses = kLargest / kGranule;

  mutable std::mutex mutex_;
  SizeClass classes_[kClasses];
  std::vector<void*> slabs_;
  size_t live_ = 0;
};

}  // namespace eng
