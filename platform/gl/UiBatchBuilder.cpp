/*
 * Walks the UI commands in order and writes four vertices per quad, grouping consecutive quads
 * into batches that share mode, texture and clip. For each command Build drops what cannot be
 * seen, Use continues or opens a batch, and AddImage or AddText appends vertices and raises that
 * batch's count. Only the last batch is ever extended, so paint order is kept.
 */
#include "platform/gl/UiBatchBuilder.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

constexpr float kEdge = 1.0f;  // quads grow by a pixel so anti-aliased and rotated edges are not cut off

}  // namespace

bool UiBatchBuilder::Scissor(const eng::UiClip& clip, glm::ivec4& box) const {
  // Rounds outwards so partly covered pixels stay inside, then flips y for GL. With height 600, a
  // clip at y 10.5 and 20 high covers rows 10 to 31, giving a box at y 569, 21 high.
  const int x0 = std::clamp(int(std::floor(clip.rect.x)), 0, width_);
  const int y0 = std::clamp(int(std::floor(clip.rect.y)), 0, height_);
  const int x1 = std::clamp(int(std::ceil(clip.rect.x + clip.rect.z)), 0, width_);
  const int y1 = std::clamp(int(std::ceil(clip.rect.y + clip.rect.w)), 0, height_);
  if (x1 <= x0 || y1 <= y0) return false;
  box = {x0, height_ - y1, x1 - x0, y1 - y0};
  return true;
}

void UiBatchBuilder::Use(Mode mode, uint32_t texture, bool clipped, const glm::ivec4& box) {
  const uint32_t quad = uint32_t(QuadCount());
  if (!batches_.empty()) {
    Batch& b = batches_.back();
    // The boxes are compared only when clipping is on; without it their contents do not matter.
    const bool sameClip = b.clipped == clipped && (!clipped || b.scissor == box);
    if (sameClip && b.mode == mode && b.texture == texture) return;
    // A text that laid out no glyphs leaves its batch empty; it is dropped here so that no draw of
    // zero quads remains.
    if (b.quadCount == 0) batches_.pop_back();
  }
  Batch b;
  b.firstQuad = quad;
  b.mode = mode;
  b.texture = texture;
  b.clipped = clipped;
  b.scissor = box;
  batches_.push_back(b);
}

void UiBatchBuilder::AddImage(const eng::UiImage& im) {
  const float hw = im.rect.z * 0.5f, hh = im.rect.w * 0.5f;
  const float cx = im.rect.x + hw, cy = im.rect.y + hh;
  // Only a radial image below 1 gets a real fill; a full one takes the same 2 as images that are
  // not radial.
  const float fill = im.radial && im.radialFill < 1.0f ? std::max(im.radialFill, 0.0f) : 2.0f;
  // A radius above half the shorter side would make the corners overlap.
  const float radius = std::clamp(im.cornerRadius, 0.0f, std::min(hw, hh));
  // Counter-clockwise on screen with y pointing down.
  const float angle = glm::radians(im.rotation);
  const float c = std::cos(angle), s = std::sin(angle);
  const float lx[4] = {-hw - kEdge, hw + kEdge, hw + kEdge, -hw - kEdge};
  const float ly[4] = {-hh - kEdge, -hh - kEdge, hh + kEdge, hh + kEdge};
  for (int i = 0; i < 4; ++i) {
    Vertex v;
    v.x = cx + lx[i] * c + ly[i] * s;
    v.y = cy - lx[i] * s + ly[i] * c;
    // The grown edge runs past the picture: for a rect 100 wide, u goes from -0.01 to 1.01, so the
    // picture itself keeps its size. Build has already skipped rects without a positive size, so
    // the division is sound.
    v.u = (lx[i] + hw) / im.rect.z;
    v.v = (ly[i] + hh) / im.rect.w;
    v.r = im.color.x, v.g = im.color.y, v.b = im.color.z, v.a = im.color.w;
    v.lx = lx[i], v.ly = ly[i];
    v.halfW = hw, v.halfH = hh;
    v.radius = radius;
    v.fill = fill;
    vertices_.push_back(v);
  }
  // Needs the batch that Use opened or continued just before.
  ++batches_.back().quadCount;
}

void UiBatchBuilder::AddText(const eng::UiText& t, const FontAtlas& atlas) {
  glyphs_.clear();
  glm::vec4 visible(0.0f);
  if (t.clip.enabled) visible = t.clip.rect;
  const float size = atlas.DrawnSize(t);
  atlas.Layout(t.text, size, t.bold, t.rect, t.align, visible, lines_, glyphs_, t.top);
  for (const GlyphQuad& q : glyphs_) {
    const float xs[4] = {q.x0, q.x1, q.x1, q.x0}, ys[4] = {q.y0, q.y0, q.y1, q.y1};
    const float us[4] = {q.u0, q.u1, q.u1, q.u0}, vs[4] = {q.v0, q.v0, q.v1, q.v1};
    for (int i = 0; i < 4; ++i) {
      // Zeroed because glyphs set no rect, half size or radius. Corners follow the same order as
      // in AddImage.
      Vertex v{};
      v.x = xs[i], v.y = ys[i], v.u = us[i], v.v = vs[i];
      v.r = t.color.x, v.g = t.color.y, v.b = t.color.z, v.a = t.color.w;
      v.fill = 2.0f;
      vertices_.push_back(v);
    }
  }
  batches_.back().quadCount += uint32_t(glyphs_.size());
}

void UiBatchBuilder::Build(const std::vector<eng::UiCommand>& commands, int width, int height,
                           const FontAtlas* atlas, uint32_t fontTexture, const TextureLookup& pictures) {
  width_ = width;
  height_ = height;
  vertices_.clear();
  batches_.clear();
  for (const eng::UiCommand& cmd : commands) {
    const bool isText = cmd.kind == eng::UiCommand::Kind::Text;
    const eng::UiClip& clip = isText ? cmd.text.clip : cmd.image.clip;
    glm::ivec4 box{0};
    // Each test that skips a command comes before Use, so an invisible command does not split a
    // batch.
    if (clip.enabled && !Scissor(clip, box)) continue;  // clipped away entirely
    if (isText) {
      const eng::UiText& t = cmd.text;
      if (!atlas || !atlas->Ok() || t.text.empty() || t.color.w <= 0.0f) continue;
      Use(kGlyph, fontTexture, clip.enabled, box);
      AddText(t, *atlas);
    } else {
      const eng::UiImage& im = cmd.image;
      if (im.rect.z <= 0.0f || im.rect.w <= 0.0f || im.color.w <= 0.0f) continue;
      if (im.radial && im.radialFill <= 0.0f) continue;
      const uint32_t tex = im.picture.empty() || !pictures ? 0 : pictures(im.picture);
      Use(tex ? kPicture : kSolid, tex, clip.enabled, box);
      AddImage(im);
    }
  }
  // Use removes an empty batch only when another follows, so the last one is checked here.
  if (!batches_.empty() && batches_.back().quadCount == 0) batches_.pop_back();
}

}  // namespace plat
