// Draws the game's 256x256 desktop icon: a three-column track running into a sky, a coin above it.
//   make_icon <output.png>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

constexpr int kSize = 256;

struct Rgba {
  float r, g, b, a;
};

Rgba Mix(Rgba a, Rgba b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Coverage of a rounded square of corner radius r at pixel centre (x, y), anti-aliased over one pixel.
float RoundedSquare(float x, float y, float r) {
  const float half = kSize * 0.5f;
  const float qx = std::max(std::fabs(x - half) - (half - r), 0.0f);
  const float qy = std::max(std::fabs(y - half) - (half - r), 0.0f);
  return std::clamp(r - std::sqrt(qx * qx + qy * qy) + 0.5f, 0.0f, 1.0f);
}

Rgba Shade(float x, float y) {
  const Rgba skyTop{0.33f, 0.62f, 0.93f, 1}, skyLow{0.75f, 0.9f, 1.0f, 1};
  const Rgba grass{0.3f, 0.66f, 0.25f, 1}, path{0.86f, 0.74f, 0.52f, 1}, line{1, 1, 1, 1};
  const float horizon = 118.0f;
  Rgba c = Mix(skyTop, skyLow, y / horizon);
  if (y >= horizon) {
    // The track narrows towards a vanishing point on the horizon.
    const float depth = (y - horizon) / (kSize - horizon);
    const float halfWidth = 8.0f + depth * 150.0f;
    const float u = (x - kSize * 0.5f) / halfWidth;  // -1..1 across the track
    c = Mix(grass, Mix(grass, skyLow, 0.3f), 1.0f - depth);
    if (std::fabs(u) < 1.0f) {
      c = path;
      const float lane = std::fabs(std::fabs(u) - 1.0f / 3.0f);
      if (lane * halfWidth < 1.0f + depth * 2.5f) c = line;
    }
  }
  // The coin.
  const float dx = x - 128.0f, dy = y - 78.0f, d = std::sqrt(dx * dx + dy * dy);
  if (d < 40.5f) c = Mix(Rgba{0.95f, 0.7f, 0.12f, 1}, c, d - 40.0f);
  if (d < 30.0f) c = Mix(Rgba{1.0f, 0.84f, 0.3f, 1}, Rgba{0.95f, 0.7f, 0.12f, 1}, d - 29.5f);
  if (std::fabs(dx) < 5.0f && std::fabs(dy) < 18.0f) c = Rgba{0.86f, 0.58f, 0.08f, 1};
  c.a = RoundedSquare(x, y, 44.0f);
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon <output.png>\n");
    return 2;
  }
  std::vector<uint8_t> pixels(kSize * kSize * 4);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const Rgba c = Shade(x + 0.5f, y + 0.5f);
      uint8_t* p = &pixels[(y * kSize + x) * 4];
      p[0] = uint8_t(std::lround(c.r * 255));
      p[1] = uint8_t(std::lround(c.g * 255));
      p[2] = uint8_t(std::lround(c.b * 255));
      p[3] = uint8_t(std::lround(c.a * 255));
    }
  }
  if (!stbi_write_png(argv[1], kSize, kSize, 4, pixels.data(), kSize * 4)) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
