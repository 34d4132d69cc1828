/*
 * Tests the pool that backs the world's objects and components, and the keyed list whose removals
 * leave holes. The pool is first used directly for block spacing, alignment and reuse, then
 * through a whole world whose teardown must return the shared pool to its starting count. The list
 * test follows one list through removals, two attempts at closing up and a later addition.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/OrderedList.h"
#include "engine/physics/BoxCollider.h"
#include "engine/services/KeyValueStore.h"

using namespace eng;

namespace {

class Tick : public Component {
 public:
  void Update() override { ++ticks; }
  long ticks = 0;
};

class Big : public Component {
 public:
  char payload[3000] = {};
};

// GCC announces the sanitizer with a macro, Clang through __has_feature. The inner #if is nested
// because a compiler without __has_feature could not parse the call in the same condition.
bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

TEST(ObjectPool, BlocksOfAClassAreDistinctAlignedAndCutInOrder) {
  for (size_t size :
       {size_t(1), size_t(16), size_t(17), size_t(200), ObjectPool::kLargest, ObjectPool::kLargest + 1}) {
    ObjectPool pool;
    std::vector<void*> blocks;
    for (int i = 0; i < 300; ++i) blocks.push_back(pool.Allocate(size));
    std::set<void*> distinct(blocks.begin(), blocks.end());
    EXPECT_EQ(distinct.size(), blocks.size()) << size;
    for (void* b : blocks) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u) << size;
      std::memset(b, 0xab, size);  // the whole block is ours (the sanitizer build checks)
    }
    // Sizes above kLargest skip the spacing check, but must still be distinct, aligned and counted
    // back to zero.
    if (size <= ObjectPool::kLargest) {
      // Made one after another, they lie one after another (within a slab).
      const size_t step = (size + ObjectPool::kGranule - 1) / ObjectPool::kGranule * ObjectPool::kGranule;
      EXPECT_EQ(static_cast<char*>(blocks[1]) - static_cast<char*>(blocks[0]), ptrdiff_t(step)) << size;
    }
    for (void* b : blocks) pool.Free(b, size);
    EXPECT_EQ(pool.liveBlocks(), 0u);
  }
}

TEST(ObjectPool, AFreedBlockIsTheNextOneOfItsClass) {
  if (UnderAddressSanitizer()) GTEST_SKIP() << "freed blocks stay poisoned there";
  ObjectPool pool;
  void* a = pool.Allocate(48);
  void* b = pool.Allocate(40);  // the same class
  void* other = pool.Allocate(64);
  pool.Free(a, 48);
  // 33, 40 and 48 bytes share a class, so the block freed as 48 serves a request for 33.
  EXPECT_EQ(pool.Allocate(33), a);
  EXPECT_NE(pool.Allocate(48), other);
  pool.Free(b, 40);
  pool.Free(other, 64);
}

TEST(ObjectPool, AWorldGivesBackEveryObjectAndComponent) {
  // The shared pool may already hold blocks, so the test compares with this count instead of zero.
  const size_t before = ObjectPool::Shared().liveBlocks();
  {
    // Declared before the engine, which gets only a raw pointer, so the store is destroyed after
    // it.
    std::unique_ptr<KeyValueStore> store = MakeMemoryStore();
    Engine engine(1, store.get());
    World& w = engine.world();
    std::vector<Tick*> ticks;
    for (int i = 0; i < 500; ++i) {
      GameObject* o = w.CreateObject("o");
      ticks.push_back(o->AddComponent<Tick>());
      o->AddComponent<BoxCollider>();
      if (i % 7 == 0) o->AddComponent<Big>();  // from the general heap
      if (i % 2 == 0) w.CreateObject("child", &o->transform)->AddComponent<Tick>();
    }
    // Components of one class made in a row lie close together, whatever else is made between them.
    EXPECT_LT(std::abs(reinterpret_cast<char*>(ticks[1]) - reinterpret_cast<char*>(ticks[0])), 4096);
    engine.Step(1.0f / 60.0f);
    for (int i = 0; i < 500; i += 3) w.Destroy(ticks[size_t(i)]->gameObject());
    // Removes a component alone. Index 1 is not a multiple of 3, so its object was not destroyed
    // above and the pointer is still good.
    w.Destroy(ticks[1]);
    engine.Step(1.0f / 60.0f);
    // 333 of the 500 top-level objects were never destroyed, so the final return to the starting
    // count depends on the engine's destruction.
    EXPECT_GT(ObjectPool::Shared().liveBlocks(), before);
  }
  EXPECT_EQ(ObjectPool::Shared().liveBlocks(), before);
}

TEST(OrderedList, TakingLeavesHolesUntilAQuarterAreGone) {
  OrderedList<std::unique_ptr<int>> list;
  for (int i = 0; i < 12; ++i) list.Add(uint64_t(10 * i), std::make_unique<int>(i));
  EXPECT_EQ(*list.Take(30), 3);
  EXPECT_EQ(list.Take(30), nullptr) << "taken already";
  EXPECT_EQ(list.Take(35), nullptr) << "no such key";
  EXPECT_EQ(list.Take(1000), nullptr);
  list.CloseUpHoles();  // one of twelve: stays a hole
  // slots counts holes and count does not, so one removal leaves 12 and 11.
  EXPECT_EQ(list.slots(), 12u);
  EXPECT_EQ(list.count(), 11u);
  EXPECT_EQ(list[3], nullptr);
  EXPECT_EQ(*list[4], 4) << "the others keep their places";
  // Keys 0 and 110 are the first and last, so closing up has to handle holes at both ends as well
  // as the one at 3.
  list.Take(0);
  list.Take(110);
  list.CloseUpHoles();  // three of twelve: closed up, order kept
  ASSERT_EQ(list.slots(), 9u);
  std::vector<int> left;
  // Dereferencing every item is valid only because closing up has just removed the empty slots.
  for (const auto& e : list) left.push_back(*e.item);
  EXPECT_EQ(left, (std::vector<int>{1, 2, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(*list.Take(100), 10) << "keys still find their items after closing up";
  list.Add(200, std::make_unique<int>(20));
  EXPECT_EQ(*list[list.slots() - 1], 20);
}

}  // namespace
