/*
 * Loads pictures from disk into mipmapped GL textures and keeps them by name. The first request
 * decodes the file, multiplies colour by alpha, builds the smaller levels on the processor and
 * uploads them all; later requests only read the map, failures included. Each level is made from
 * the one above it by two one-dimensional bilinear passes. Loading, uploading and destruction
 * issue GL calls, so the context must be current.
 */
#include "platform/gl/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace plat {

namespace {

// Where destination texel `i` of `dst` samples a row or column of `src` texels: the two texels and the
// weight of the second, clamped at the edges.
struct Tap {
  int a, b;
  float t;
};

std::vector<Tap> Taps(int src, int dst) {
  std::vector<Tap> taps(static_cast<size_t>(dst));
  const float scale = float(src) / float(dst);
  for (int i = 0; i < dst; ++i) {
    // Texel centres sit at half positions, hence the two 0.5 shifts. From 4 to 2 texels, u is 0.5
    // and 2.5, so pairs 0,1 and 2,3 are averaged evenly; from 5 to 2, u is 0.75 and 3.25.
    const float u = (float(i) + 0.5f) * scale - 0.5f;
    const int a = std::clamp(int(std::floor(u)), 0, src - 1);
    taps[size_t(i)] = {a, std::min(a + 1, src - 1), std::clamp(u - std::floor(u), 0.0f, 1.0f)};
  }
  return taps;
}

// One level down: rows first, then columns.
std::vector<uint8_t> HalfLevel(const uint8_t* src, int w, int h, int channels, int dw, int dh) {
  const std::vector<Tap> xs = Taps(w, dw), ys = Taps(h, dh);
  // The first pass stays in float so that rounding happens once, at the end of the second.
  std::vector<float> rows(size_t(dw) * size_t(h) * size_t(channels));
  for (int y = 0; y < h; ++y) {
    const uint8_t* line = src + size_t(y) * size_t(w) * size_t(channels);
    float* out = rows.data() + size_t(y) * size_t(dw) * size_t(channels);
    for (int x = 0; x < dw; ++x) {
      const Tap& t = xs[size_t(x)];
      for (int c = 0; c < channels; ++c)
        out[x * channels + c] =
            float(line[t.a * channels + c]) * (1.0f - t.t) + float(line[t.b * channels + c]) * t.t;
    }
  }
  std::vector<uint8_t> level(size_t(dw) * size_t(dh) * size_t(channels));
  const size_t stride = size_t(dw) * size_t(channels);
  for (int y = 0; y < dh; ++y) {
    const Tap& t = ys[size_t(y)];
    const float* a = rows.data() + size_t(t.a) * stride;
    const float* b = rows.data() + size_t(t.b) * stride;
    uint8_t* out = level.data() + size_t(y) * stride;
    // The cast truncates, so adding 0.5 rounds to nearest.
    for (size_t i = 0; i < stride; ++i) out[i] = uint8_t(a[i] * (1.0f - t.t) + b[i] * t.t + 0.5f);
  }
  return level;
}

}  // namespace

std::vector<std::vector<uint8_t>> BuildMipLevels(const uint8_t* pixels, int width, int height, int channels) {
  std::vector<std::vector<uint8_t>> levels;
  const uint8_t* src = pixels;
  int w = width, h = height;
  while (w > 1 || h > 1) {
    const int dw = std::max(1, w / 2), dh = std::max(1, h / 2);
    levels.push_back(HalfLevel(src, w, h, channels, dw, dh));
    // Points into the level just stored. It stays valid when `levels` grows, because moving a
    // vector keeps its buffer.
    src = levels.back().data();
    w = dw;
    h = dh;
  }
  return levels;
}

void UploadMipmapped(GLenum internalFormat, GLenum format, int width, int height, const uint8_t* pixels) {
  const int channels = format == GL_RED ? 1 : 4;
  // Rows are tightly packed; the default alignment of 4 would misread one-byte rows whose width is
  // not a multiple of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
  int w = width, h = height, level = 0;
  for (const std::vector<uint8_t>& data : BuildMipLevels(pixels, width, height, channels)) {
    // Must halve exactly as BuildMipLevels does, since the levels carry no size of their own: 5x2
    // is followed by 2x1, then 1x1.
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
    glTexImage2D(GL_TEXTURE_2D, ++level, GLint(internalFormat), w, h, 0, format, GL_UNSIGNED_BYTE,
                 data.data());
  }
}

TextureCache::TextureCache(std::string assetRoot, LogSink log)
    : root_(std::move(assetRoot)), log_(std::move(log)) {}

TextureCache::~TextureCache() {
  for (auto& [name, tex] : textures_)
    if (tex) glDeleteTextures(1, &tex);
}

GLuint TextureCache::Get(const std::string& name) {
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second;
  GLuint tex = Load(name);
  // A failed load is stored as 0 too, so the disk is not searched again on every draw.
  textures_.emplace(name, tex);
  return tex;
}

GLuint TextureCache::Load(const std::string& name) {
  std::error_code ec;
  std::string path = root_ + "/" + name;
  // The suffix is added only when that file exists; otherwise the plain path goes on to fail in
  // the decoder and is logged. Passing `ec` keeps the checks from throwing.
  if (!std::filesystem::is_regular_file(path, ec) && std::filesystem::is_regular_file(path + ".png", ec))
    path += ".png";
  int w = 0, h = 0, n = 0;
  // Asking for 4 channels gives every picture an alpha byte, which the loop below relies on.
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) {
    if (log_) log_("Renderer: cannot load picture \"" + name + "\" (" + stbi_failure_reason() + ")");
    return 0;
  }
  const size_t count = size_t(w) * size_t(h);
  for (size_t i = 0; i < count; ++i) {
    stbi_uc* p = data + i * 4;
    const unsigned a = p[3];
    // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100. Alpha 255 leaves the
    // colour unchanged. This has to precede the upload, because the mip levels are averaged from
    // these bytes.
    for (int c = 0; c < 3; ++c) p[c] = stbi_uc((p[c] * a + 127) / 255);
  }
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  UploadMipmapped(GL_RGBA8, GL_RGBA, w, h, data);
  stbi_image_free(data);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return tex;
}

}  // namespace plat
