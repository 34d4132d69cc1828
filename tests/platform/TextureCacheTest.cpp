#include <GLES3/gl3.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/SdlWindow.h"
#include "platform/gl/FontAtlas.h"
#include "platform/gl/TextureCache.h"

namespace {

// Level `level` of the bound 2D texture as tightly packed RGBA bytes, read through a framebuffer.
std::vector<uint8_t> ReadLevel(GLuint tex, int level, int w, int h) {
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, level);
  std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  } else {
    rgba.clear();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  return rgba;
}

struct Picture {
  const char* name;
  int width, height, channels;
  std::vector<uint8_t> pixels;
};

// Sharp edges and fine detail, where averaging differs most, and sizes that halve to odd ones.
Picture Pattern(const char* name, int w, int h, int channels) {
  Picture p{name, w, h, channels, std::vector<uint8_t>(size_t(w) * size_t(h) * size_t(channels))};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c)
        p.pixels[(size_t(y) * size_t(w) + size_t(x)) * size_t(channels) + size_t(c)] =
            uint8_t(((x / 3 + y / 2 + c) % 2) * 200 + (x * 7 + y * 13 + c * 50) % 56);
  return p;
}

// The levels built on the processor are what the GL's own glGenerateMipmap makes, within 2 of 255 in every
// channel of every texel of the levels 8 texels a side or more, so text and pictures look the same minified.
TEST(TextureCacheTest, MipLevelsBuiltOnTheProcessorMatchTheGlsOwn) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::string error;
  std::unique_ptr<plat::SdlWindow> window = plat::SdlWindow::Create({}, &error);
  ASSERT_NE(window, nullptr) << error;

  std::vector<Picture> pictures = {Pattern("rgba 64x64", 64, 64, 4), Pattern("rgba 100x38", 100, 38, 4),
                                   Pattern("coverage 90x50", 90, 50, 1)};
  const plat::FontAtlas& font = plat::FontAtlas::Shared();
  ASSERT_TRUE(font.Ok()) << font.Error();
  pictures.push_back({"font atlas", font.Width(), font.Height(), 1, font.Pixels()});

  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.name);
    const GLenum format = p.channels == 1 ? GL_RED : GL_RGBA;
    const GLenum internal = p.channels == 1 ? GL_R8 : GL_RGBA8;
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), p.width, p.height, 0, format, GL_UNSIGNED_BYTE,
                 p.pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);

    const std::vector<std::vector<uint8_t>> levels =
        plat::BuildMipLevels(p.pixels.data(), p.width, p.height, p.channels);
    int w = p.width, h = p.height, worst = 0, worstTiny = 0;
    for (size_t level = 0; level < levels.size(); ++level) {
      w = std::max(1, w / 2);
      h = std::max(1, h / 2);
      ASSERT_EQ(levels[level].size(), size_t(w) * size_t(h) * size_t(p.channels)) << "level " << level + 1;
      const std::vector<uint8_t> gl = ReadLevel(tex, int(level) + 1, w, h);
      ASSERT_FALSE(gl.empty()) << "level " << level + 1 << " cannot be read back";
      int& into = w >= 8 && h >= 8 ? worst : worstTiny;
      for (size_t i = 0; i < size_t(w) * size_t(h); ++i)
        for (int c = 0; c < p.channels; ++c)
          into = std::max(into, std::abs(int(levels[level][i * size_t(p.channels) + size_t(c)]) -
                                         int(gl[i * 4 + size_t(c)])));
    }
    EXPECT_EQ(w * h, 1);  // down to a single texel, as a complete mipmapped texture needs
    EXPECT_LE(worst, 2);
    // Rounding drifts a little further down the chain, in levels drawn only for specks far away.
    EXPECT_LE(worstTiny, 3);
    glDeleteTextures(1, &tex);
  }
}

}  // namespace
