#pragma once
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/render/RenderFrame.h"
#include "platform/gl/FontAtlas.h"

namespace plat {

// Turns the frame's UI commands into quads for one vertex buffer, cut into as few draws as the
// changes of mode, texture and clip allow. CPU only; the GL renderer uploads and draws the result, each
// mode with a shader that does only its own work (a plain fill samples no texture).
class UiBatchBuilder {
 public:
  enum Mode { kSolid = 0, kPicture = 1, kGlyph = 2 };

  struct Vertex {
    float x, y;          // screen pixels
    float u, v;          // texture
    float r, g, b, a;    // straight colour
    float lx, ly;        // position relative to the unrotated rect's centre, pixels
    float halfW, halfH;  // rect half size, pixels
    float radius;        // corner radius, pixels
    float fill;          // radial fill 0..1; 2 when the image is not radial
  };
  struct Batch {
    uint32_t firstQuad = 0, quadCount = 0;
    Mode mode = kSolid;
    uint32_t texture = 0;  // 0 for plain fills
    bool clipped = false;
    glm::ivec4 scissor{0};  // GL scissor box (origin bottom-left) when clipped
  };
  // Texture of a picture by name; 0 when missing (drawn as a plain fill).
  using TextureLookup = std::function<uint32_t(const std::string&)>;

  // `atlas` may be null (no text drawn); `fontTexture` is the atlas' texture.
  void Build(const std::vector<eng::UiCommand>& commands, int width, int height, const FontAtlas* atlas,
             uint32_t fontTexture, const TextureLookup& pictures);

  const std::vector<Vertex>& Vertices() const { return vertices_; }
  const std::vector<Batch>& Batches() const { return batches_; }
  size_t QuadCount() const { return vertices_.size() / 4; }

 private:
  bool Scissor(const eng::UiClip& clip, glm::ivec4& box) const;
  void Use(Mode mode, uint32_t texture, bool clipped, const glm::ivec4& box);
  void AddImage(const eng::UiImage& image);
  void AddText(const eng::UiText& text, const FontAtlas& atlas);

  int width_ = 0, height_ = 0;
  std::vector<Vertex> vertices_;
  std::vector<Batch> batches_;
  std::vector<FontAtlas::Line> lines_;
  std::vector<GlyphQuad> glyphs_;
};

}  // namespace plat
