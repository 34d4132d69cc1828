// Reduced motion in the interface: a panel that grows into view is there at once, and goes at once.
#include <gtest/gtest.h>

#include "tests/support/GameFixture.h"

namespace {

class ReducedMotionTest : public GameFixture {};

TEST_F(ReducedMotionTest, TheSkinsPanelAppearsWithoutGrowing) {
  for (int reduced = 0; reduced < 2; ++reduced) {
    SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
    prefs->SetInt("acceptTerms", 1);
    prefs->SetInt("reducedMotion", reduced);
    Boot(1);
    Frames(2);
    eng::GameObject* panel = world().Find("StorePanel");
    ASSERT_NE(panel, nullptr);
    Tap("StoreButton");
    Frames(2);
    const float scale = panel->transform.localScale.x;
    if (reduced)
      EXPECT_EQ(scale, 1.0f);
    else
      EXPECT_LT(scale, 1.0f) << "it should still be growing";
    Seconds(0.5f);
    EXPECT_EQ(panel->transform.localScale.x, 1.0f);
  }
}

}  // namespace
