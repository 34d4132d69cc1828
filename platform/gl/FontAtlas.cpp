#include "platform/gl/FontAtlas.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_map>

#include "engine/io/Assets.h"
#include "engine/io/FileRead.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace plat {

namespace {

constexpr uint32_t kDirectRange = 0x250;  // codepoints below this index the glyph table directly
constexpr uint32_t kReplacement = 0xFFFD;
constexpr int kAtlasWidth = 2048;
constexpr int kAtlasMaxHeight = 4096;
constexpr int kPadding = 6;  // keeps neighbours from bleeding into the smaller mip levels
// Each glyph's quad reaches this far (bake pixels) into the empty padding around its ink, half the gap to
// its neighbour. A glyph drawn small is then never narrower than a pixel on screen and always covers a
// pixel centre: a thin "l" at 8 pixels (0.75 of a pixel of ink) would otherwise fall between two centres
// and not be drawn at all.
constexpr float kQuadMargin = kPadding * 0.5f;

std::vector<int> BakedCodepoints() {
  std::vector<int> cps;
  for (int c = 0x20; c <= 0x7E; ++c) cps.push_back(c);
  for (int c = 0xA0; c <= 0x17F; ++c) cps.push_back(c);   // Latin-1 supplement, Latin Extended-A
  for (int c = 0x218; c <= 0x21B; ++c) cps.push_back(c);  // Romanian S and T with comma below
  // Typographic punctuation that texts pasted from documents tend to carry.
  for (int c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2022, 0x2026, 0x20AC})
    cps.push_back(c);
  return cps;
}

bool ReadFile(const std::string& path, std::vector<unsigned char>& out) {
  std::string bytes;
  if (eng::ReadWholeFile(path, {.cap = eng::kFontAssetCap, .followLinks = true}, bytes) != eng::FileRead::Ok)
    return false;
  out.assign(bytes.begin(), bytes.end());
  return !out.empty();
}

bool IsSpace(uint32_t cp) {
  return cp == ' ' || cp == '\t' || cp == 0xA0;
}

}  // namespace

struct FontAtlas::Face {
  struct Glyph {
    float x0, y0, x1, y1;  // offsets from the pen at bake size, y down
    float u0, v0, u1, v1;
    float advance;  // at bake size
    int index;      // font glyph index, for kerning
  };

  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  float bakeScale = 1.0f;                      // font units to bake pixels
  float ascent = 0, descent = 0, lineGap = 0;  // bake pixels
  std::vector<Glyph> glyphs;
  std::vector<int> direct;  // codepoint -> glyph slot, -1 when missing
  std::vector<std::pair<uint32_t, int>> extra;
  int fallback = -1;  // '?'
  // The font's pair kerning, read once: looking pairs up in the font per glyph costs too much per frame.
  std::unordered_map<uint32_t, float> kerning;  // (left glyph << 16 | right glyph) -> bake pixels

  int Slot(uint32_t cp) const {
    if (cp < kDirectRange) return direct[cp];
    for (const auto& [c, slot] : extra)
      if (c == cp) return slot;
    return -1;
  }
  const Glyph* Find(uint32_t cp) const {
    int s = Slot(cp);
    if (s < 0) s = fallback;
    return s < 0 ? nullptr : &glyphs[size_t(s)];
  }
  float Kern(const Glyph* a, const Glyph* b) const {
    if (!a || !b || kerning.empty()) return 0.0f;
    auto it = kerning.find(uint32_t(a->index) << 16 | uint32_t(b->index));
    return it == kerning.end() ? 0.0f : it->second;
  }
};

FontAtlas::FontAtlas(const std::string& regularPath, const std::string& boldPath) {
  const std::vector<int> cps = BakedCodepoints();
  std::vector<uint8_t> pixels(size_t(kAtlasWidth) * kAtlasMaxHeight, 0);
  stbtt_pack_context pack;
  if (!stbtt_PackBegin(&pack, pixels.data(), kAtlasWidth, kAtlasMaxHeight, 0, kPadding, nullptr)) {
    error_ = "font atlas: pack init failed";
    return;
  }
  stbtt_PackSetSkipMissingCodepoints(&pack, 1);

  const std::string paths[2] = {regularPath, boldPath};
  std::vector<stbtt_packedchar> packed(cps.size());
  for (int f = 0; f < 2; ++f) {
    auto face = std::make_unique<Face>();
    if (!ReadFile(paths[f], face->data) ||
        !stbtt_InitFont(&face->info, face->data.data(), stbtt_GetFontOffsetForIndex(face->data.data(), 0))) {
      if (!error_.empty()) error_ += "; ";
      error_ += "cannot read font " + paths[f];
      continue;
    }
    stbtt_pack_range range{};
    range.font_size = kBakeSize;
    range.array_of_unicode_codepoints = const_cast<int*>(cps.data());
    range.num_chars = int(cps.size());
    range.chardata_for_range = packed.data();
    if (!stbtt_PackFontRanges(&pack, face->data.data(), 0, &range, 1)) {
      error_ += "font atlas full for " + paths[f];
      continue;
    }
    face->bakeScale = stbtt_ScaleForPixelHeight(&face->info, kBakeSize);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&face->info, &asc, &desc, &gap);
    face->ascent = float(asc) * face->bakeScale;
    face->descent = float(desc) * face->bakeScale;
    face->lineGap = float(gap) * face->bakeScale;
    face->direct.assign(kDirectRange, -1);
    for (size_t i = 0; i < cps.size(); ++i) {
      int index = stbtt_FindGlyphIndex(&face->info, cps[i]);
      if (index == 0) continue;
      const stbtt_packedchar& p = packed[i];
      Face::Glyph g{p.xoff,      p.yoff,      p.xoff2,     p.yoff2,    float(p.x0),
                    float(p.y0), float(p.x1), float(p.y1), p.xadvance, index};
      int slot = int(face->glyphs.size());
      face->glyphs.push_back(g);
      if (uint32_t(cps[i]) < kDirectRange)
        face->direct[size_t(cps[i])] = slot;
      else
        face->extra.emplace_back(uint32_t(cps[i]), slot);
    }
    face->fallback = face->Slot('?');
    if (int n = stbtt_GetKerningTableLength(&face->info); n > 0) {
      std::vector<stbtt_kerningentry> table(static_cast<size_t>(n));
      n = stbtt_GetKerningTable(&face->info, table.data(), n);
      face->kerning.reserve(size_t(n));
      for (int i = 0; i < n; ++i)
        face->kerning[uint32_t(table[size_t(i)].glyph1) << 16 | uint32_t(table[size_t(i)].glyph2)] =
            float(table[size_t(i)].advance) * face->bakeScale;
    }
    faces_[f] = std::move(face);
  }
  stbtt_PackEnd(&pack);
  if (!faces_[0] && !faces_[1]) return;

  // Crop the atlas to the rows in use and turn pixel coordinates into texture coordinates.
  float used = 1.0f;
  for (const auto& face : faces_)
    if (face)
      for (const auto& g : face->glyphs) used = std::max(used, g.v1);
  width_ = kAtlasWidth;
  height_ = std::min(kAtlasMaxHeight, (int(used) + kPadding + 3) / 4 * 4);
  pixels.resize(size_t(width_) * size_t(height_));
  pixels_ = std::move(pixels);
  for (auto& face : faces_) {
    if (!face) continue;
    for (auto& g : face->glyphs) {
      g.u0 /= float(width_);
      g.u1 /= float(width_);
      g.v0 /= float(height_);
      g.v1 /= float(height_);
    }
  }
  ok_ = true;
}

FontAtlas::~FontAtlas() = default;

const FontAtlas& FontAtlas::Shared() {
  static const FontAtlas atlas = [] {
    namespace fs = std::filesystem;
    std::string dir = eng::AssetPath("Fonts");
    std::error_code ec;
    if (!fs::exists(dir + "/DejaVuSans.ttf", ec)) dir = "/usr/share/fonts/truetype/dejavu";
    return FontAtlas(dir + "/DejaVuSans.ttf", dir + "/DejaVuSans-Bold.ttf");
  }();
  return atlas;
}

const FontAtlas::Face& FontAtlas::FaceFor(bool bold) const {
  if (bold && faces_[1]) return *faces_[1];
  return faces_[0] ? *faces_[0] : *faces_[1];
}

bool FontAtlas::HasGlyph(uint32_t codepoint, bool bold) const {
  return ok_ && FaceFor(bold).Slot(codepoint) >= 0;
}

uint32_t FontAtlas::DecodeUtf8(std::string_view s, size_t& pos) {
  const auto byte = [&](size_t i) { return uint8_t(s[i]); };
  uint8_t b0 = byte(pos++);
  if (b0 < 0x80) return b0;
  int extra = 0;
  uint32_t cp = 0;
  uint32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    return kReplacement;  // stray continuation byte or invalid lead
  }
  for (int i = 0; i < extra; ++i) {
    if (pos >= s.size() || (byte(pos) & 0xC0) != 0x80)
      return kReplacement;  // leave the byte for the next read
    cp = (cp << 6) | (byte(pos++) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

float FontAtlas::SegmentWidth(const Face& face, std::string_view text, size_t begin, size_t end,
                              float k) const {
  float w = 0.0f;
  const Face::Glyph* prev = nullptr;
  for (size_t i = begin; i < end;) {
    uint32_t cp = DecodeUtf8(text, i);
    if (cp == '\r') continue;
    const Face::Glyph* g = face.Find(cp);
    if (!g) continue;
    w += (g->advance + face.Kern(prev, g)) * k;
    prev = g;
  }
  return w;
}

void FontAtlas::BreakLines(std::string_view text, float size, bool bold, float wrapWidth,
                           std::vector<Line>& lines) const {
  lines.clear();
  if (!ok_) return;
  const Face& face = FaceFor(bold);
  const float k = size / kBakeSize;
  size_t lineStart = 0;
  float w = 0.0f;
  const Face::Glyph* prev = nullptr;
  size_t spaceBegin = std::string_view::npos, spaceEnd = 0;
  float widthAtSpace = 0.0f;
  for (size_t i = 0; i < text.size();) {
    const size_t cpStart = i;
    const uint32_t cp = DecodeUtf8(text, i);
    if (cp == '\n') {
      lines.push_back({lineStart, cpStart, w});
      lineStart = i, w = 0.0f, prev = nullptr, spaceBegin = std::string_view::npos;
      continue;
    }
    if (cp == '\r') continue;
    const Face::Glyph* g = face.Find(cp);
    if (!g) continue;
    float adv = (g->advance + face.Kern(prev, g)) * k;
    if (IsSpace(cp)) {
      // Remember the first space of a run: the line ends before it, the next begins after the run.
      if (spaceBegin == std::string_view::npos || spaceEnd != cpStart) spaceBegin = cpStart, widthAtSpace = w;
      spaceEnd = i;
    } else if (wrapWidth > 0.0f && w + adv > wrapWidth && cpStart > lineStart) {
      if (spaceBegin != std::string_view::npos) {
        lines.push_back({lineStart, spaceBegin, widthAtSpace});
        lineStart = spaceEnd;
        w = SegmentWidth(face, text, lineStart, cpStart, k);
      } else {
        lines.push_back({lineStart, cpStart, w});  // one word wider than the box: break inside it
        lineStart = cpStart;
        w = 0.0f;
      }
      spaceBegin = std::string_view::npos;
      prev = nullptr;
      adv = g->advance * k;
    }
    w += adv;
    prev = g;
  }
  lines.push_back({lineStart, text.size(), w});
}

glm::vec2 FontAtlas::Measure(std::string_view text, float size, bool bold, float wrapWidth) const {
  if (!ok_) return glm::vec2(0.0f);
  thread_local std::vector<Line> lines;
  BreakLines(text, size, bold, wrapWidth, lines);
  const Face& face = FaceFor(bold);
  const float k = size / kBakeSize;
  float widest = 0.0f;
  for (const Line& l : lines) widest = std::max(widest, l.width);
  const float lineHeight = (face.ascent - face.descent) * k;
  const float advance = (face.ascent - face.descent + face.lineGap) * k;
  return {widest, lineHeight + advance * float(lines.size() - 1)};
}

float FontAtlas::FitSize(std::string_view text, float size, bool bold, float width) const {
  const glm::vec2 natural = Measure(text, size, bold);
  float fit = size;
  if (natural.x > width && natural.x > 0.0f) fit = size * width / natural.x;
  // A hair smaller, so rounding in the layout never breaks the line.
  return fit < size ? fit * 0.98f : size;
}

float FontAtlas::DrawnSize(const eng::UiText& t) const {
  if (t.shrinkToFit) {
    const float size = FitSize(t.text, t.size, t.bold, t.rect.z);
    if (!t.fitBox || t.rect.w <= 0.0f) return size;
    // Larger text: the line's height also stays in its box.
    const float height = Measure(t.text, size, t.bold).y;
    return height > t.rect.w ? size * t.rect.w / height * 0.98f : size;
  }
  if (!t.fitBox || t.rect.z <= 0.0f || t.rect.w <= 0.0f) return t.size;
  // Each try is 4 % smaller: a long text that overflows its box settles within a few lines' layout.
  float size = t.size;
  for (int i = 0; i < 40; ++i, size *= 0.96f) {
    const glm::vec2 m = Measure(t.text, size, t.bold, t.rect.z);
    if (m.x <= t.rect.z && m.y <= t.rect.w) break;
  }
  return size;
}

void FontAtlas::Layout(std::string_view text, float size, bool bold, const glm::vec4& rect,
                       eng::TextAlign align, const glm::vec4& visible, std::vector<Line>& lines,
                       std::vector<GlyphQuad>& out, bool alignTop) const {
  if (!ok_ || text.empty() || size <= 0.0f) return;
  BreakLines(text, size, bold, rect.z, lines);
  const Face& face = FaceFor(bold);
  const float k = size / kBakeSize;
  const float ascent = face.ascent * k, descent = face.descent * k;
  const float advance = (face.ascent - face.descent + face.lineGap) * k;
  const float blockHeight = (ascent - descent) + advance * float(lines.size() - 1);
  const float top = alignTop ? rect.y : rect.y + (rect.w - blockHeight) * 0.5f;
  const float mu = kQuadMargin / float(width_), mv = kQuadMargin / float(height_);
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    // Whole-pixel baselines and starts keep small text from smearing across pixel rows.
    const float baseline = std::round(top + ascent + advance * float(li));
    if (visible.z > 0.0f && (baseline - ascent > visible.y + visible.w || baseline - descent < visible.y))
      continue;
    float pen = rect.x;
    if (align == eng::TextAlign::Center) pen = rect.x + (rect.z - line.width) * 0.5f;
    if (align == eng::TextAlign::Right) pen = rect.x + rect.z - line.width;
    pen = std::round(pen);
    const Face::Glyph* prev = nullptr;
    for (size_t i = line.begin; i < line.end;) {
      uint32_t cp = DecodeUtf8(text, i);
      if (cp == '\r') continue;
      const Face::Glyph* g = face.Find(cp);
      if (!g) continue;
      pen += face.Kern(prev, g) * k;
      if (g->x1 > g->x0 && !IsSpace(cp))
        out.push_back({pen + (g->x0 - kQuadMargin) * k, baseline + (g->y0 - kQuadMargin) * k,
                       pen + (g->x1 + kQuadMargin) * k, baseline + (g->y1 + kQuadMargin) * k, g->u0 - mu,
                       g->v0 - mv, g->u1 + mu, g->v1 + mv});
      pen += g->advance * k;
      prev = g;
    }
  }
}

glm::vec2 MeasureText(const std::string& text, float size, bool bold, float wrapWidth) {
  return FontAtlas::Shared().Measure(text, size, bold, wrapWidth);
}

}  // namespace plat
