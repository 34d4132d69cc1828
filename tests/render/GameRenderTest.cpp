#include <gtest/gtest.h>

#include <cstdlib>

#include "app/Autoplay.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiTree.h"
#include "game/run/GameManager.h"
#include "game/runner/HeartManager.h"
#include "platform/gl/FontAtlas.h"
#include "tests/support/RenderedGameFixture.h"

namespace {

// Renders the real game scene offscreen (Mesa) and looks at the pixels.
class GameRenderTest : public RenderedGameFixture {
 protected:
  GameRenderTest() : RenderedGameFixture(270, 480) {}

  // Share of pixels within `tolerance` of a colour (0..255 per channel).
  static double Share(const std::vector<uint8_t>& px, glm::vec3 rgb, int tolerance = 24) {
    size_t hits = 0, n = px.size() / 4;
    for (size_t i = 0; i < n; ++i) {
      const int dr = std::abs(int(px[i * 4]) - int(rgb.x * 255)),
                dg = std::abs(int(px[i * 4 + 1]) - int(rgb.y * 255)),
                db = std::abs(int(px[i * 4 + 2]) - int(rgb.z * 255));
      hits += dr <= tolerance && dg <= tolerance && db <= tolerance;
    }
    return double(hits) / double(n ? n : 1);
  }
  static size_t DistinctColours(const std::vector<uint8_t>& px) {
    std::vector<uint32_t> seen;
    for (size_t i = 0; i + 3 < px.size(); i += 4 * 97) {
      const uint32_t c = (uint32_t(px[i]) << 16) | (uint32_t(px[i + 1]) << 8) | px[i + 2];
      if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
    }
    return seen.size();
  }
};

TEST_F(GameRenderTest, MenuAndRunningFramesAreDrawn) {
  Frames(30);
  const auto menu = Render();
  ASSERT_FALSE(menu.empty());
  EXPECT_GT(DistinctColours(menu), 20u) << "the menu frame looks blank";
  // The menu's play button is drawn in the primary button colour.
  auto* play = world().Find("PlayButton");
  ASSERT_NE(play, nullptr);
  const glm::vec4 playColour = play->GetComponent<eng::Image>()->color;
  EXPECT_GT(Share(menu, glm::vec3(playColour)), 0.003) << "the play button's colour is missing";

  Tap("PlayButton");
  Seconds(2.0f);
  const auto running = Render();
  EXPECT_GT(DistinctColours(running), 20u) << "the running frame looks blank";
  EXPECT_NE(menu, running);
  EXPECT_LT(Share(running, glm::vec3(playColour), 4), Share(menu, glm::vec3(playColour), 4))
      << "the menu should be gone while running";
}

// Every frame of a long run, bridges, barriers, tokens and rows of gems included, stays within the
// phone-class budget of draws: pieces draw their fixed art as one mesh per material and parts that share
// a mesh and a look are one draw.
TEST_F(GameRenderTest, ARunFrameTakesAtMost40Draws) {
  app::Autoplay bot(*engine);  // plays on through deaths and new runs
  int most = 0, frames = 0, bridges = 0;
  for (int f = 0; f < 60 * 60; ++f) {
    bot.BeforeFrame(1.0f / 60.0f);
    Frames(1);
    auto* gm = Find<game::GameManager>("GameManager");
    if (f % 10 != 0 || !gm || !gm->landContainer || gm->landContainer->transform.childCount() == 0) continue;
    for (const eng::Transform* piece : gm->landContainer->transform.children())
      bridges += piece->gameObject()->name.find("Bridge") != std::string::npos;
    Render();
    most = std::max(most, renderer->DrawCallsLastFrame());
    ++frames;
  }
  ASSERT_GT(frames, 100);
  EXPECT_GT(bridges, 0) << "no bridge was laid: pick a longer run";
  EXPECT_LE(most, 40);
}

// Each model of the locker's stage shows in the middle of the picture across, and the vehicles as high as
// the runner: none sits low or to one side. Only the models are left to draw: the panel's interface, the
// floor and the plinths go, and what differs from the stage's sky is the model.
TEST_F(GameRenderTest, TheLockersModelsShowInTheMiddleOfTheStage) {
  prefs->SetInt("acceptTerms", 1);
  Boot(1);
  Frames(2);
  Tap("LockerButton");
  eng::GameObject* panel = world().Find("LockerPanel");
  ASSERT_NE(panel, nullptr);
  std::vector<eng::Button*> tabs;
  for (int i = 0; i < 7; ++i)
    tabs.push_back(world().Find("LockerTab" + std::to_string(i))->GetComponent<eng::Button>());
  for (eng::Transform* child : panel->transform.children()) child->gameObject()->SetActive(false);
  const glm::ivec2 size = window->DrawableSize();
  const glm::vec3 sky = glm::vec3(world().Find("LockerCamera")->GetComponent<eng::Camera>()->backgroundColor);
  auto middle = [&](int tab) {
    tabs[size_t(tab)]->Invoke();
    Frames(2);
    for (const char* name : {"LockerFloor", "LockerPlinth"})
      while (eng::GameObject* o = world().Find(name)) o->SetActive(false);
    const auto px = Render();
    int x0 = size.x, x1 = -1, y0 = size.y, y1 = -1;
    for (int y = 0; y < size.y; ++y)
      for (int x = 0; x < size.x; ++x) {
        const uint8_t* p = &px[(size_t(y) * size_t(size.x) + size_t(x)) * 4];
        const int d = std::abs(p[0] - int(sky.x * 255)) + std::abs(p[1] - int(sky.y * 255)) +
                      std::abs(p[2] - int(sky.z * 255));
        if (d < 30) continue;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    EXPECT_GE(x1, 0) << "tab " << tab << " shows nothing";
    return glm::vec2((x0 + x1) * 0.5f / float(size.x), (y0 + y1) * 0.5f / float(size.y));
  };
  const glm::vec2 runner = middle(0);
  EXPECT_NEAR(runner.x, 0.5f, 0.03f);
  for (int tab : {4, 5, 6}) {
    const glm::vec2 vehicle = middle(tab);
    EXPECT_NEAR(vehicle.x, 0.5f, 0.02f) << "tab " << tab;
    EXPECT_NEAR(vehicle.y, runner.y, 0.03f) << "tab " << tab;
  }
}

// On the continue offer's heart button, the count of hearts left and the caption beside it keep a clear
// gap as the font draws them: "0" never touches "NO HEARTS".
TEST_F(GameRenderTest, TheHeartCountKeepsClearOfTheCaption) {
  Frames(2);
  auto* hearts = world().FindObjectOfType<game::HeartManager>(true);  // under the death panel, inactive
  ASSERT_NE(hearts, nullptr);
  eng::GameObject* button = hearts->gameObject();
  eng::GameObject* countObject = button->transform.Find("Count")->gameObject();
  eng::GameObject* captionObject = button->transform.Find("Caption")->gameObject();
  auto* count = countObject->GetComponent<eng::Text>();
  auto* caption = captionObject->GetComponent<eng::Text>();
  const plat::FontAtlas& font = plat::FontAtlas::Shared();
  ASSERT_TRUE(font.Ok());
  const glm::vec2 canvas{1080.0f, 1920.0f};
  eng::Rect countRect, captionRect;
  ASSERT_TRUE(eng::ResolveRect(countObject, canvas, countRect));
  ASSERT_TRUE(eng::ResolveRect(captionObject, canvas, captionRect));
  for (const std::string left : {"0", "9", "99"}) {
    SCOPED_TRACE(left);
    const float countSize =
        count->shrinkToFit ? font.FitSize(left, count->fontSize, count->bold, countRect.w) : count->fontSize;
    const float countRight =
        countRect.x + (countRect.w + font.Measure(left, countSize, count->bold).x) * 0.5f;
    const std::string text = hearts->emptyCaption;
    const float size = caption->shrinkToFit
                           ? font.FitSize(text, caption->fontSize, caption->bold, captionRect.w)
                           : caption->fontSize;
    const float captionLeft =
        captionRect.x + (captionRect.w - font.Measure(text, size, caption->bold).x) * 0.5f;
    EXPECT_GE(captionLeft - countRight, 24.0f)
        << "count ends at " << countRight << ", caption starts at " << captionLeft;
  }
}

}  // namespace
