#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/RenderFrame.h"

namespace plat {

// One glyph on screen: pixel rectangle (origin top-left) and its atlas texture coordinates.
struct GlyphQuad {
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
};

// Regular and bold DejaVu Sans baked once into one single-channel coverage atlas, so every text of a
// frame can share one texture. Covers ASCII, Latin-1, Latin Extended-A and the Romanian comma letters.
// CPU only: measuring text needs no GL context.
class FontAtlas {
 public:
  static constexpr float kBakeSize = 64.0f;  // pixel height the glyphs are rasterised at; drawn scaled

  struct Line {
    size_t begin = 0, end = 0;  // byte range in the text
    float width = 0.0f;         // pixels at the requested size
  };

  // Bold falls back to regular when its file is missing. Ok() is false when no font could be read.
  FontAtlas(const std::string& regularPath, const std::string& boldPath);
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  // Baked on first use from the assets' Fonts folder, else the system DejaVu copy.
  static const FontAtlas& Shared();

  bool Ok() const { return ok_; }
  const std::string& Error() const { return error_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<uint8_t>& Pixels() const { return pixels_; }  // Width()*Height() coverage bytes
  bool HasGlyph(uint32_t codepoint, bool bold) const;

  // Widest line and total height; lines break at '\n' and, when wrapWidth > 0, between words.
  glm::vec2 Measure(std::string_view text, float size, bool bold, float wrapWidth = 0.0f) const;
  // Splits text into lines as Measure does.
  void BreakLines(std::string_view text, float size, bool bold, float wrapWidth,
                  std::vector<Line>& lines) const;
  // Appends the glyphs of text placed in rect (x, y, w, h): wrapped at w, aligned, block vertically centred.
  // Lines wholly outside `visible` (x, y, w, h; ignored when w <= 0) are skipped.
  void Layout(std::string_view text, float size, bool bold, const glm::vec4& rect, eng::TextAlign align,
              const glm::vec4& visible, std::vector<Line>& lineScratch, std::vector<GlyphQuad>& out,
              bool alignTop = false) const;

  // The size at which text fits `width` on one line: `size`, or smaller when it would not.
  float FitSize(std::string_view text, float size, bool bold, float width) const;

  // The size a text command is drawn at: shrunk to one line in its width (`shrinkToFit`), or lowered until its
  // wrapped lines fit its box (`fitBox`), else its own size.
  float DrawnSize(const eng::UiText& t) const;

  // Next codepoint from UTF-8 at `pos` (advanced); malformed bytes read as U+FFFD.
  static uint32_t DecodeUtf8(std::string_view text, size_t& pos);

 private:
  struct Face;
  const Face& FaceFor(bool bold) const;
  float SegmentWidth(const Face& face, std::string_view text, size_t begin, size_t end, float k) const;

  std::unique_ptr<Face> faces_[2];
  std::vector<uint8_t> pixels_;
  int width_ = 0, height_ = 0;
  bool ok_ = false;
  std::string error_;
};

// Layout helper for the UI: size in pixels of text drawn by the GL renderer (widest line, total height).
glm::vec2 MeasureText(const std::string& text, float size, bool bold, float wrapWidth = 0.0f);

}  // namespace plat
