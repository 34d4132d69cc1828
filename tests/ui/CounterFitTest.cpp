// Every counter of the heads-up display and the menus fits its pill at any value it can hold.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "engine/render/RenderFrame.h"
#include "game/runner/Norrik.h"
#include "game/ui/CounterText.h"
#include "platform/gl/FontAtlas.h"
#include "tests/support/GameFixture.h"

namespace {

class CounterFit : public GameFixture {};

TEST_F(CounterFit, CountersOfAnyLengthStayOnOneLineInsideTheirBox) {
  const plat::FontAtlas& atlas = plat::FontAtlas::Shared();
  ASSERT_TRUE(atlas.Ok()) << atlas.Error();
  auto* runner = Find<game::Norrik>("Norrik");
  ASSERT_NE(runner, nullptr);
  // From one digit to ten, the most an int can hold; the longest is where a counter would overrun
  // or wrap first.
  for (int value : {7, 1234567, 987654, INT_MAX}) {
    SCOPED_TRACE(value);
    for (const char* key : {"coin", "gem", "heart"}) {
      prefs->SetInt(key, value);
      // The value went straight into the store; adding 0 takes it through the runner without
      // changing it.
      runner->AddValueToInventory(key, 0);
    }
    for (const char* panel : {"menu", "running"}) {
      SCOPED_TRACE(panel);
      if (std::string(panel) == "running") Tap("PlayButton");
      Frames(2);
      eng::RenderFrame frame;
      engine->Gather(frame);
      int counters = 0;
      for (const eng::UiCommand& c : frame.ui) {
        if (c.kind != eng::UiCommand::Kind::Text ||
            c.text.text.find_first_not_of("0123456789") != std::string::npos)
          continue;
        ASSERT_TRUE(c.text.shrinkToFit) << c.text.text;
        const float size = atlas.FitSize(c.text.text, c.text.size, c.text.bold, c.text.rect.z);
        const glm::vec2 drawn = atlas.Measure(c.text.text, size, c.text.bold, c.text.rect.z);
        const glm::vec2 oneLine = atlas.Measure(c.text.text, size, c.text.bold);
        EXPECT_LE(drawn.x, c.text.rect.z) << c.text.text;
        // Measured once with the box's width and once without: equal heights mean the text took a
        // single line.
        EXPECT_FLOAT_EQ(drawn.y, oneLine.y) << c.text.text << " wraps";
        counters += c.text.text == std::to_string(value);
      }
      // At least one each for coins, gems and hearts; another text of digits may happen to show
      // the same number, such as 7.
      EXPECT_GE(counters, 3);
    }
    // Back to the menu for the next value; the reboot loads the scene anew, so the runner must be
    // looked up again.
    Boot(1);
    runner = Find<game::Norrik>("Norrik");
  }
}

// A counter at its largest value stays there on the next pickup (a cloud record may carry any gems).
TEST_F(CounterFit, CountersSaturateAtTheirLargestValue) {
  auto* runner = Find<game::Norrik>("Norrik");
  ASSERT_NE(runner, nullptr);
  for (const char* key : {"coin", "gem", "heart"}) {
    SCOPED_TRACE(key);
    // INT_MAX - 1 lands exactly on the limit, while INT_MAX + 1 would overflow an int, so the sum
    // has to be capped.
    for (int start : {INT_MAX - 1, INT_MAX}) {
      prefs->SetInt(key, start);
      runner->AddValueToInventory(key, 1);
      EXPECT_EQ(prefs->GetInt(key), INT_MAX);
    }
  }
}

// Halves go to the even neighbour: 1234.5 gives 1234, 1235.5 gives 1236. Values beyond a signed
// 64-bit integer stop at its limits, infinity included, and NaN becomes 0.
TEST(CounterText, AnyValueShowsAsAWholeNumber) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{1234.5, "1234"},
               {1235.5, "1236"},
               {-2.0, "-2"},
               {3.4e38, "9223372036854775807"},
               {-3.4e38, "-9223372036854775808"},
               {std::numeric_limits<double>::infinity(), "9223372036854775807"},
               {std::nan(""), "0"}};
  for (const Case& c : cases) EXPECT_EQ(game::WholeNumberText(c.value), c.text) << c.value;
}

}  // namespace
