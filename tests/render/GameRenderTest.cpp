#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gl/GlRenderer.h"
#include "platform/sdl/SdlWindow.h"
#include "tests/support/GameFixture.h"

namespace {

// Renders the real game scene offscreen (Mesa) and looks at the pixels.
class GameRenderTest : public GameFixture {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    GameFixture::SetUp();
    plat::SdlWindow::Options wo;
    wo.width = 270;
    wo.height = 480;
    wo.vsync = false;
    std::string error;
    window = plat::SdlWindow::Create(wo, &error);
    ASSERT_NE(window, nullptr) << error;
    renderer = plat::GlRenderer::Create({}, &error);
    ASSERT_NE(renderer, nullptr) << error;
    renderer->SetBackfaceCulling(true);  // as the game draws
    const glm::ivec2 size = window->DrawableSize();
    engine->SetScreenSize(size.x, size.y);
  }
  void TearDown() override {
    renderer.reset();
    window.reset();
  }

  std::vector<uint8_t> Render() {
    eng::RenderFrame frame;
    engine->Gather(frame);
    const glm::ivec2 size = window->DrawableSize();
    renderer->Render(frame, size.x, size.y);
    return window->ReadPixels();
  }

  // Share of pixels within `tolerance` of a colour (0..255 per channel).
  static double Share(const std::vector<uint8_t>& px, glm::vec3 rgb, int tolerance = 24) {
    size_t hits = 0, n = px.size() / 4;
    for (size_t i = 0; i < n; ++i) {
      const int dr = std::abs(int(px[i * 4]) - int(rgb.x * 255)), dg = std::abs(int(px[i * 4 + 1]) - int(rgb.y * 255)),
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

  std::unique_ptr<plat::SdlWindow> window;
  std::unique_ptr<plat::GlRenderer> renderer;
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
  EXPECT_LE(renderer->DrawCallsLastFrame(), 200);
}

}  // namespace
