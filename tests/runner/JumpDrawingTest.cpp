// The runner's jump as it is drawn: physics steps at 50 Hz, frames at 60 Hz.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/RenderFrame.h"
#include "tests/runner/RunnerWorld.h"

namespace {

class JumpDrawing : public RunnerWorld {
 protected:
  // The runner's height as this frame draws it.
  float DrawnY() {
    engine->Gather(frame_);
    const eng::Transform& t = norrik->transform();
    return t.position().y + engine->DrawOffset(t).y;
  }
  eng::RenderFrame frame_;
};

TEST_F(JumpDrawing, TheDrawnHeightRisesEveryFrameThenFallsEveryFrame) {
  BeginAndSettle();
  norrik->Jump(false);
  std::vector<float> drawn, stepped;
  for (int f = 0; f < 80; ++f) {
    Frames(1);
    drawn.push_back(DrawnY());
    stepped.push_back(norrik->transform().position().y);
    if (f > 10 && norrik->grounded) break;
  }
  size_t apex = 0;
  for (size_t i = 1; i < drawn.size(); ++i)
    if (drawn[i] > drawn[apex]) apex = i;
  ASSERT_GT(apex, 10u);
  ASSERT_GT(drawn.size(), apex + 10);
  for (size_t i = 1; i <= apex; ++i) EXPECT_GT(drawn[i], drawn[i - 1]) << "frame " << i << " on the way up";
  for (size_t i = apex + 1; i < drawn.size() && drawn[i - 1] > 0.46f; ++i)
    EXPECT_LT(drawn[i], drawn[i - 1]) << "frame " << i << " on the way down";
  // The rules still see the stepped height, which stands still on every sixth frame.
  int repeats = 0;
  for (size_t i = 1; i <= apex; ++i) repeats += stepped[i] == stepped[i - 1];
  EXPECT_GT(repeats, 0);
}

TEST_F(JumpDrawing, ABodyMovedByTheGameIsDrawnWhereItIs) {
  BeginAndSettle();
  norrik->Jump(false);
  Frames(5);
  norrik->transform().localPosition.y = 3.0f;  // as a respawn or a clamp does
  EXPECT_FLOAT_EQ(DrawnY(), norrik->transform().position().y);
}

}  // namespace
