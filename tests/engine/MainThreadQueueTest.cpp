/*
 * Checks a queue that takes closures from other threads and runs them only when Drain is called,
 * first by itself and then as part of an engine step.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/services/KeyValueStore.h"

TEST(MainThreadQueue, PostedWorkRunsOnlyWhenDrainedInPostOrderPerThread) {
  eng::MainThreadQueue q;
  std::vector<int> seen[2];
  std::vector<std::thread> workers;
  for (int w = 0; w < 2; ++w)
    workers.emplace_back([&, w] {
      for (int i = 0; i < 500; ++i) q.Post([&, w, i] { seen[w].push_back(i); });
    });
  // Joining first makes the pending count exact and leaves this thread alone with both vectors, so
  // the closures need no lock.
  for (auto& t : workers) t.join();
  EXPECT_TRUE(seen[0].empty() && seen[1].empty());
  EXPECT_EQ(q.pending(), 1000u);
  q.Drain();
  for (auto& s : seen) {
    ASSERT_EQ(s.size(), 500u);
    for (int i = 0; i < 500; ++i) EXPECT_EQ(s[i], i);
  }
}

TEST(MainThreadQueue, WorkPostedWhileDrainingWaitsForTheNextDrain) {
  eng::MainThreadQueue q;
  int runs = 0;
  q.Post([&] {
    ++runs;
    // Posts from inside a running Drain. A Drain that looped until the queue was empty would give
    // 2 after the first call.
    q.Post([&] { ++runs; });
  });
  q.Drain();
  EXPECT_EQ(runs, 1);
  q.Drain();
  EXPECT_EQ(runs, 2);
}

TEST(MainThreadQueue, TheEngineDrainsItOncePerFrame) {
  auto store = eng::MakeMemoryStore();
  eng::Engine engine(1, store.get());
  long ranInFrame = -1;
  std::thread([&] {
    engine.world().mainThread.Post([&] { ranInFrame = engine.world().time.frameCount; });
  }).join();
  engine.Step(1.0f / 60);
  EXPECT_EQ(ranInFrame, engine.world().time.frameCount);
  EXPECT_EQ(engine.world().mainThread.pending(), 0u);
}
