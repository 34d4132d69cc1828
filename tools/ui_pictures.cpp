// Draws the interface pictures that are not item thumbnails: the popup's arrow and the legacy skin shop's
// three shirts. Shapes are sampled 4 x 4 per pixel, so edges are smooth; a rerun writes identical files.
//   ui_pictures <output folder>      (the game reads them from assets/UI/)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

struct Rgba {
  float r, g, b, a;
};

// Coverage of a shape given as "inside(x, y)" in pixel units, y down.
using Inside = std::function<bool(float, float)>;

class Picture {
 public:
  Picture(int w, int h) : w_(w), h_(h), px_(size_t(w) * h, Rgba{0, 0, 0, 0}) {}
  void Fill(const Inside& inside, Rgba c) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const int hits = Hits(inside, x, y);
        if (!hits) continue;
        const float a = c.a * float(hits) / (kSamples * kSamples);
        Rgba& d = px_[size_t(y) * w_ + x];
        const float out = a + d.a * (1 - a);
        auto mix = [&](float s, float t) { return out > 0 ? (s * a + t * d.a * (1 - a)) / out : 0.0f; };
        d = {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), out};
      }
  }
  void Erase(const Inside& inside) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        px_[size_t(y) * w_ + x].a *= 1.0f - float(Hits(inside, x, y)) / (kSamples * kSamples);
  }
  bool Save(const std::string& path) const {
    std::vector<unsigned char> bytes;
    bytes.reserve(px_.size() * 4);
    auto q = [](float v) { return (unsigned char)std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    for (const Rgba& p : px_) {
      bytes.push_back(q(p.r));
      bytes.push_back(q(p.g));
      bytes.push_back(q(p.b));
      bytes.push_back(q(p.a));
    }
    return stbi_write_png(path.c_str(), w_, h_, 4, bytes.data(), w_ * 4) != 0;
  }

 private:
  // How many of the pixel's kSamples x kSamples sample points lie inside the shape.
  static constexpr int kSamples = 4;
  static int Hits(const Inside& inside, int x, int y) {
    int hits = 0;
    for (int sy = 0; sy < kSamples; ++sy)
      for (int sx = 0; sx < kSamples; ++sx)
        hits += inside(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples);
    return hits;
  }

  int w_, h_;
  std::vector<Rgba> px_;
};

Inside RoundRect(float x0, float y0, float x1, float y1, float r) {
  return [=](float x, float y) {
    const float cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
    return x >= x0 && x <= x1 && y >= y0 && y <= y1 && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  };
}

Inside Triangle(float ax, float ay, float bx, float by, float cx, float cy) {
  return [=](float x, float y) {
    auto side = [&](float px, float py, float qx, float qy) {
      return (qx - px) * (y - py) - (qy - py) * (x - px);
    };
    const float d1 = side(ax, ay, bx, by), d2 = side(bx, by, cx, cy), d3 = side(cx, cy, ax, ay);
    return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
  };
}

Inside Disc(float cx, float cy, float r) {
  return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

Inside Union(Inside a, Inside b) {
  return [=](float x, float y) { return a(x, y) || b(x, y); };
}

// An arrow pointing up and to the right, where the shop's coin counter sits: 112 x 112. Drawn pointing
// right about the centre, then turned 45 degrees.
bool DrawArrow(const std::string& path) {
  Picture p(112, 112);
  const Rgba outline{0.13f, 0.14f, 0.22f, 1}, fill{1.0f, 0.82f, 0.24f, 1};
  auto arrow = [](float grow) {
    const Inside right =
        Union(Triangle(116 + grow, 56, 68 - grow, 28 - grow * 1.6f, 68 - grow, 84 + grow * 1.6f),
              RoundRect(0 - grow, 44 - grow, 76 + grow, 68 + grow, 6 + grow));
    return Inside([right](float x, float y) {
      const float c = 0.70710678f, dx = x - 56, dy = y - 56;  // y grows downwards: this turns towards the top
      return right(56 + dx * c - dy * c, 56 + dx * c + dy * c);
    });
  };
  p.Fill(arrow(3.5f), outline);
  p.Fill(arrow(0), fill);
  return p.Save(path);
}

// A t-shirt in the skin's colour with a lighter collar and sleeve hems: 256 x 256.
bool DrawShirt(const std::string& path, Rgba body, Rgba trim) {
  Picture p(256, 256);
  const Rgba outline{0.10f, 0.10f, 0.16f, 1};
  auto shirt = [](float g) {
    Inside torso = RoundRect(66 - g, 60 - g, 190 + g, 226 + g, 14 + g);
    Inside left = Triangle(70 + g * 0.2f, 56 - g, 14 - g * 1.4f, 112, 48 - g * 0.6f, 142 + g * 1.2f);
    Inside leftTop = Triangle(70, 56 - g, 14 - g * 1.4f, 112, 100, 60 - g);
    Inside right = Triangle(186 - g * 0.2f, 56 - g, 242 + g * 1.4f, 112, 208 + g * 0.6f, 142 + g * 1.2f);
    Inside rightTop = Triangle(186, 56 - g, 242 + g * 1.4f, 112, 156, 60 - g);
    return Union(torso, Union(Union(left, leftTop), Union(right, rightTop)));
  };
  p.Fill(shirt(4), outline);
  p.Fill(shirt(0), body);
  p.Fill([](float x, float y) { return Disc(128, 46, 34)(x, y) && y >= 56; }, trim);
  p.Erase(Disc(128, 44, 26));  // the neck opening shows what is behind the picture
  p.Fill(Triangle(14, 112, 48, 142, 30, 130), trim);
  p.Fill(Triangle(242, 112, 208, 142, 226, 130), trim);
  return p.Save(path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ui_pictures <output folder>\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::filesystem::create_directories(dir);
  bool ok = DrawArrow(dir + "/Arrow.png");
  ok &= DrawShirt(dir + "/SkinBlue.png", {0.22f, 0.48f, 0.93f, 1}, {0.62f, 0.80f, 1.0f, 1});
  ok &= DrawShirt(dir + "/SkinRed.png", {0.90f, 0.22f, 0.24f, 1}, {1.0f, 0.68f, 0.66f, 1});
  ok &= DrawShirt(dir + "/SkinGreen.png", {0.20f, 0.70f, 0.34f, 1}, {0.66f, 0.94f, 0.66f, 1});
  if (!ok) {
    std::fprintf(stderr, "ui_pictures: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
