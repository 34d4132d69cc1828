#include <gtest/gtest.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/StepClock.h"
#include "engine/services/KeyValueStore.h"

namespace {

// However a second is cut into frames, it makes the same steps; what is left shows as the blend.
TEST(StepClock, FramesOfAnyLengthMakeTheSameSteps) {
  const double step = 1.0 / 60.0;
  struct Case {
    const char* what;
    std::vector<double> frames;
    int steps;
  } cases[] = {
      {"60 Hz", std::vector<double>(60, step), 60},
      {"144 Hz", std::vector<double>(144, 1.0 / 144.0), 60},
      {"47 Hz", std::vector<double>(47, 1.0 / 47.0), 60},
      {"uneven", {0.001, 0.05, 0.0001, 0.12, 0.0489, 0.1, 0.13, 0.13, 0.13, 0.13, 0.13, 0.03}, 60},
      {"a stall of a second", {1.0}, eng::StepClock::kMaxStepsPerFrame},
      {"no time, or time going back", {0.0, -1.0}, 0},
  };
  for (const Case& c : cases) {
    eng::StepClock clock(step);
    int steps = 0;
    for (double f : c.frames) {
      steps += clock.Advance(f);
      EXPECT_GE(clock.blend(), 0.0f);
      EXPECT_LT(clock.blend(), 1.0f);
    }
    EXPECT_NEAR(steps, c.steps, 1) << c.what;
  }
}

// A step sees where each pointer ended, to a quarter pixel: moves queued between two steps fold into one.
TEST(EngineInput, MovesBetweenStepsFoldAndPointersKeepQuarterPixels) {
  auto store = eng::MakeMemoryStore();
  eng::Engine engine(1, store.get());
  std::vector<eng::InputEvent> seen;
  engine.SetInputObserver([&](const eng::InputEvent& e) { seen.push_back(e); });
  auto event = [](eng::InputEvent::Kind k, int id, float x, float y) {
    eng::InputEvent e;
    e.kind = k;
    e.pointerId = id;
    e.x = x;
    e.y = y;
    return e;
  };
  using K = eng::InputEvent::Kind;
  engine.QueueInput(event(K::PointerDown, 1, 10.13f, 20.9f));
  engine.QueueInput(event(K::PointerMove, 1, 11.0f, 21.0f));
  engine.QueueInput(event(K::PointerMove, 1, 12.0f, 22.0f));
  engine.QueueInput(event(K::PointerMove, 2, 5.0f, 5.0f));  // another finger: kept
  engine.QueueInput(event(K::PointerMove, 1, 13.0f, 23.0f));
  engine.QueueInput(event(K::PointerUp, 1, 13.0f, 23.0f));
  engine.Step(eng::Engine::kStep);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].x, 10.25f);
  EXPECT_EQ(seen[0].y, 21.0f);
  EXPECT_EQ(seen[1].x, 12.0f);
  EXPECT_EQ(seen[2].pointerId, 2);
  EXPECT_EQ(seen[3].x, 13.0f);
  EXPECT_EQ(seen[4].kind, K::PointerUp);
}

}  // namespace
