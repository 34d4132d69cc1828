#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderFrame.h"
#include "platform/desktop/SdlWindow.h"
#include "platform/gl/GlRenderer.h"
#include "tests/support/GameFixture.h"

// The real game of GameFixture drawn as the game draws it (back faces culled) into an offscreen window
// (Mesa's software GL) of the size the test asks for; `Render` gathers the scene, draws it and reads the
// pixels back (RGBA, rows top to bottom).
class RenderedGameFixture : public GameFixture {
 protected:
  RenderedGameFixture(int width, int height) : width_(width), height_(height) {}

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    GameFixture::SetUp();
    plat::SdlWindow::Options wo;
    wo.width = width_;
    wo.height = height_;
    wo.vsync = false;
    std::string error;
    window = plat::SdlWindow::Create(wo, &error);
    ASSERT_NE(window, nullptr) << error;
    renderer = plat::GlRenderer::Create({}, &error);
    ASSERT_NE(renderer, nullptr) << error;
    renderer->SetBackfaceCulling(true);
    const glm::ivec2 size = window->DrawableSize();
    engine->SetScreenSize(size.x, size.y);
  }
  // The renderer's GL objects go while the window's context still stands.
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

  std::unique_ptr<plat::SdlWindow> window;
  std::unique_ptr<plat::GlRenderer> renderer;

 private:
  int width_, height_;
};
