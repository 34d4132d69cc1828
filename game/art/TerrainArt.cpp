/*
 * Builds the ground pieces, bridges, water, boat and plants. Ground is a cross-section of points
 * and segment kinds, swept along z and coloured by a GroundStyle; props are then scattered over
 * the banks by a seeded generator and baked into vertex-coloured meshes. Meshes are cached under
 * string keys, so whatever shapes a mesh must be settled by its key. Unlike the ground, planks and
 * water are shaded white and take their colour from the material.
 */
#include "game/art/TerrainArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/art/Palette.h"

namespace art {

namespace {

constexpr float kPi = 3.14159265358979f;
const glm::vec4 kWhite(1.0f);

// Small deterministic generator: the same variant always gets the same props.
struct Rng {
  // An xorshift state. The sequence depends on how many numbers were drawn before, so adding a
  // draw anywhere changes what follows from the same seed.
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed * 2654435761u + 0x9E3779B9u) {
    // Zero is the one state xorshift never leaves; it would return zero for ever.
    if (!s) s = 1;
  }
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  // Uses 24 bits, which a float holds exactly, so both 0 and 1 can come out.
  float Unit() { return float(Next() & 0xFFFFFF) / float(0xFFFFFF); }
  float Range(float a, float b) { return a + (b - a) * Unit(); }
  // Gives 0 to n - 1; n must be above zero because it is the divisor.
  int Int(int n) { return int(Next() % uint32_t(n)); }
};

// Maps a grid point and seed to a value from -1 to 1 without keeping state. Neighbouring quads
// that ask for the same corner get the same value, so the surface has no cracks.
float Hash2(int a, int b, uint32_t seed) {
  uint32_t h = uint32_t(a) * 73856093u ^ uint32_t(b) * 19349663u ^ seed * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return float(h & 0xFFFF) / 65535.0f * 2.0f - 1.0f;
}

// Tints may exceed 1, so each channel is capped at 1. Alpha is forced to 1, since ground is
// opaque.
glm::vec4 Tinted(const glm::vec4& c, const glm::vec3& t) {
  return {std::min(c.x * t.x, 1.0f), std::min(c.y * t.y, 1.0f), std::min(c.z * t.z, 1.0f), 1.0f};
}

enum Kind { kStrip, kKerbFace, kKerbTop, kSlopeLow, kSlopeHigh, kBankTop, kBed, kWetBank, kSandBank };

struct Point {
  float x, y;
};

// A cross-section from -x to +x; kinds[i] colours the segment from point i to point i + 1.
struct Profile {
  std::vector<Point> points;
  std::vector<Kind> kinds;
  float bumpFrom = 1e9f;  // |x| from which the surface gets small bumps
};

// Turns a half section, listed from the centre outwards, into a full one from -x to +x. The centre
// point is used once: the 10 land points become 19, and their 9 kinds become 18 segments. The half
// needs at least one point, because the first loop counts down from size - 1 in an unsigned type.
Profile Mirrored(const std::vector<Point>& half, const std::vector<Kind>& halfKinds, float bumpFrom) {
  Profile p;
  p.bumpFrom = bumpFrom;
  for (size_t i = half.size() - 1; i >= 1; --i) p.points.push_back({-half[i].x, half[i].y});
  for (const Point& q : half) p.points.push_back(q);
  for (size_t i = halfKinds.size(); i-- > 0;) p.kinds.push_back(halfKinds[i]);
  for (Kind k : halfKinds) p.kinds.push_back(k);
  return p;
}

// The plain ground: flat strip, a low stone kerb, banks sloping up to a bumpy top.
const std::vector<Point> kLandHalf = {{0.0f, -0.35f}, {1.15f, -0.35f}, {2.3f, -0.35f}, {2.3f, -0.25f},
                                      {2.6f, -0.25f}, {3.2f, -0.08f},  {4.2f, 0.28f},  {6.0f, 0.42f},
                                      {7.5f, 0.5f},   {9.0f, 0.4f}};
const std::vector<Kind> kLandKinds = {kStrip,     kStrip,   kKerbFace, kKerbTop, kSlopeLow,
                                      kSlopeHigh, kBankTop, kBankTop,  kBankTop};
// Under water: a sandy bed between sandy side banks.
const std::vector<Point> kRiverHalf = {{0.0f, -1.8f}, {3.25f, -1.8f}, {6.5f, -1.8f},
                                       {7.2f, -0.5f}, {7.6f, 0.2f},   {9.0f, 0.38f}};
const std::vector<Kind> kRiverKinds = {kBed, kBed, kWetBank, kSandBank, kBankTop};

// Mirrored once, on first use. The second argument pair must keep one kind fewer than points, and
// bumps start at |x| 4.2, leaving strip, kerb and slopes smooth.
const Profile& LandProfile() {
  static const Profile p = Mirrored(kLandHalf, kLandKinds, 4.2f);
  return p;
}

const Profile& RiverProfile() {
  static const Profile p = Mirrored(kRiverHalf, kRiverKinds, 7.6f);
  return p;
}

struct GroundStyle {
  glm::vec4 strip, stripAlt, kerbFace, kerbTop, slopeLow, slopeHigh, bankTop;
  glm::vec4 bed, wetBank, sandBank;
  glm::vec4 earthTop, earthBottom;

  // Only the strip looks at the row, switching between its two shades; the other kinds have one
  // colour along the whole piece.
  glm::vec4 Colour(Kind k, int row) const {
    switch (k) {
      case kStrip:
        return (row % 2) ? stripAlt : strip;
      case kKerbFace:
        return kerbFace;
      case kKerbTop:
        return kerbTop;
      case kSlopeLow:
        return slopeLow;
      case kSlopeHigh:
        return slopeHigh;
      case kBankTop:
        return bankTop;
      case kBed:
        return bed;
      case kWetBank:
        return wetBank;
      case kSandBank:
        return sandBank;
    }
    return kWhite;
  }
};

// The tint touches just the grass colours. Kerb, river and bare earth stay the same for every
// tint, so pieces with different tints still match there.
GroundStyle GrassStyle(const glm::vec3& tint) {
  const glm::vec4 grass = PaletteColor("Grass"), dark = PaletteColor("GrassDark");
  GroundStyle s;
  s.strip = Tinted(grass, tint);
  s.stripAlt = Tinted(Shade(grass, 1.07f), tint);
  s.kerbFace = Rgb(0xC9BB98);
  s.kerbTop = Rgb(0xE8DDBF);
  s.slopeLow = Tinted(Mix(grass, dark, 0.35f), tint);
  s.slopeHigh = Tinted(Mix(grass, dark, 0.7f), tint);
  s.bankTop = Tinted(Shade(grass, 0.95f), tint);
  s.bed = Rgb(0xD8C68E);
  s.wetBank = Rgb(0xD2BC82);
  s.sandBank = PaletteColor("Sand");
  s.earthTop = PaletteColor("Earth");
  s.earthBottom = Shade(PaletteColor("Earth"), 0.6f);
  return s;
}

// Starts from the untinted grass style so that the river colours and the earth of the cut faces
// carry over, then replaces the strip, kerb, slopes and bank tops.
GroundStyle EarthStyle() {
  GroundStyle s = GrassStyle(glm::vec3(1.0f));
  const glm::vec4 earth = PaletteColor("Earth");
  s.strip = earth;
  s.stripAlt = Shade(earth, 0.92f);
  s.kerbFace = Rgb(0x9C9189);
  s.kerbTop = PaletteColor("Rock");
  s.slopeLow = Mix(earth, PaletteColor("GrassDark"), 0.5f);
  s.slopeHigh = PaletteColor("GrassDark");
  s.bankTop = Shade(PaletteColor("GrassDark"), 1.08f);
  return s;
}

struct GridOptions {
  bool capStart = true, capEnd = true, walls = true;
  // Depth of the cut faces and side walls. It must stay below the lowest profile point, the river
  // bed at -1.8, for those faces to hang downwards.
  float capBottom = -2.2f;
  float bump = 0.07f;
  uint32_t seed = 1;
};

// Lays a profile along z through the given rows; the first and last rows stay unbumped so pieces
// always meet the same edge.
void AddProfileGrid(MeshBuilder& b, const Profile& p, const std::vector<float>& zs, const GroundStyle& style,
                    const GridOptions& o) {
  const int n = int(p.points.size());
  const int rows = int(zs.size());
  auto height = [&](int k, int j) {
    float y = p.points[k].y;
    if (j > 0 && j < rows - 1 && std::abs(p.points[k].x) >= p.bumpFrom) y += o.bump * Hash2(k, j, o.seed);
    return y;
  };
  auto at = [&](int k, int j) { return glm::vec3(p.points[k].x, height(k, j), zs[j]); };
  for (int j = 0; j + 1 < rows; ++j) {
    // The strip's bands follow z, so neighbouring pieces keep alternating.
    const int band = int(std::floor((zs[j] + zs[j + 1]) * 0.5f / 2.5f + 100.0f));
    for (int k = 0; k + 1 < n; ++k)
      b.AddQuad(at(k, j), at(k, j + 1), at(k + 1, j + 1), at(k + 1, j), style.Colour(p.kinds[k], band));
  }
  // Closes one end with a wall from the profile down to capBottom, shading from light earth at the
  // top to dark at the bottom. The winding flips with front: true faces +z, false faces -z. On the
  // vertical kerb segment both triangles have no area, which does no harm.
  auto cap = [&](int j, bool front) {
    const float z = zs[j];
    for (int k = 0; k + 1 < n; ++k) {
      const glm::vec3 t0 = at(k, j), t1 = at(k + 1, j);
      const glm::vec3 b0(t0.x, o.capBottom, z), b1(t1.x, o.capBottom, z);
      if (front) {
        b.AddTriangle(b0, b1, t1, style.earthBottom, style.earthBottom, style.earthTop);
        b.AddTriangle(b0, t1, t0, style.earthBottom, style.earthTop, style.earthTop);
      } else {
        b.AddTriangle(b0, t1, b1, style.earthBottom, style.earthTop, style.earthBottom);
        b.AddTriangle(b0, t0, t1, style.earthBottom, style.earthTop, style.earthTop);
      }
    }
  };
  if (o.capStart) cap(0, false);
  if (o.capEnd) cap(rows - 1, true);
  if (o.walls) {
    for (int j = 0; j + 1 < rows; ++j) {
      const glm::vec3 r0 = at(n - 1, j), r1 = at(n - 1, j + 1);
      // The two sides list their corners in opposite z order so that each wall faces away from the
      // piece.
      b.AddQuad({r1.x, o.capBottom, r1.z}, {r0.x, o.capBottom, r0.z}, r0, r1, style.earthBottom);
      const glm::vec3 l0 = at(0, j), l1 = at(0, j + 1);
      b.AddQuad({l0.x, o.capBottom, l0.z}, {l1.x, o.capBottom, l1.z}, l1, l0, style.earthBottom);
    }
  }
}

// Splits a length into steps whose last row is clamped to z1. Rows(-1, 10, 2.75) gives -1, 1.75,
// 4.5, 7.25 and 10. The small subtraction keeps a rounding error just above a whole number from
// adding a repeated row at the end, and a short range still gets two rows.
std::vector<float> Rows(float z0, float z1, float step) {
  std::vector<float> zs;
  const int n = std::max(1, int(std::ceil((z1 - z0) / step - 1e-3f)));
  for (int i = 0; i <= n; ++i) zs.push_back(std::min(z0 + step * float(i), z1));
  return zs;
}

// The rows of the table below fill these fields by position, so the field order must match its
// columns.
struct Variant {
  glm::vec3 tint;
  int flowers, tufts, rocks, bushes, palms, trees;
  bool fence, sandPatches;
};

const Variant kVariants[TerrainArt::kPlainVariants] = {
    // tint                  flowers tufts rocks bushes palms trees fence sand
    {{1.0f, 1.0f, 1.0f}, 14, 10, 2, 4, 0, 0, false, false},
    {{1.02f, 1.0f, 0.92f}, 5, 8, 5, 2, 4, 0, false, false},  // "Land_Type_1": gets the falling palm
    {{0.95f, 1.03f, 0.95f}, 8, 6, 1, 8, 0, 0, false, false},
    {{1.15f, 1.0f, 0.7f}, 0, 16, 8, 2, 0, 0, false, false},
    {{0.92f, 1.0f, 1.0f}, 4, 6, 2, 6, 3, 0, false, false},
    {{1.0f, 1.06f, 0.85f}, 18, 6, 0, 2, 0, 0, false, false},
    {{0.92f, 0.95f, 0.92f}, 0, 8, 10, 4, 0, 0, false, false},
    {{1.05f, 1.02f, 0.9f}, 10, 4, 2, 0, 3, 0, false, false},
    {{0.98f, 1.0f, 0.9f}, 8, 8, 0, 3, 0, 0, true, false},
    {{0.85f, 1.0f, 0.9f}, 4, 6, 2, 4, 0, 5, false, false},
    {{1.12f, 1.02f, 0.8f}, 0, 6, 5, 1, 4, 0, false, true},
    {{1.0f, 1.0f, 1.0f}, 6, 8, 3, 3, 1, 2, false, false},
};

const glm::vec4 kFlowerColours[] = {Rgb(0xFF6FA8), Rgb(0xFFD23F), Rgb(0xFFFFFF),
                                    Rgb(0xB57BFF), Rgb(0xFF9F43), Rgb(0xFF5A5A)};

// Spreads props over both banks, keeping them apart and clear of the strip.
class PropScatter {
 public:
  // The default z range stops 0.6 short of the ends of a piece 20 long, so props near an end do
  // not reach far into the neighbour.
  PropScatter(MeshBuilder& b, uint32_t seed, float zMin = -9.4f, float zMax = 9.4f)
      : b_(b), rng_(seed), zMin_(zMin), zMax_(zMax) {}

  template <class Draw>
  void Place(int count, float xMin, float xMax, float radius, Draw draw) {
    for (int i = 0; i < count; ++i) {
      for (int attempt = 0; attempt < 12; ++attempt) {
        const float side = rng_.Int(2) ? 1.0f : -1.0f;
        const float ax = rng_.Range(xMin, xMax);
        const float z = rng_.Range(zMin_, zMax_);
        const glm::vec2 at(side * ax, z);
        const bool free = std::none_of(taken_.begin(), taken_.end(), [&](const glm::vec3& t) {
          return glm::distance(glm::vec2(t.x, t.y), at) < t.z + radius;
        });
        // The twelfth try (attempt 11) is taken even when it overlaps, so a crowded bank still
        // gets its full count and the loop always ends.
        if (!free && attempt < 11) continue;
        taken_.emplace_back(at.x, at.y, radius);
        b_.Push();
        // The height comes from the unbumped profile, so the foot is sunk by 0.04 to help hide
        // small gaps.
        b_.Translate({at.x, TerrainArt::BankHeight(ax) - 0.04f, z});
        b_.Rotate({0, rng_.Range(0.0f, 360.0f), 0});
        draw(side, rng_.Next());
        b_.Pop();
        break;
      }
    }
  }

 private:
  MeshBuilder& b_;
  Rng rng_;
  float zMin_, zMax_;
  std::vector<glm::vec3> taken_;  // x, z, radius
};

void AddBankFence(MeshBuilder& b, float x) {
  const glm::vec4 wood = PaletteColor("Wood"), dark = PaletteColor("WoodDark");
  const float y = TerrainArt::BankHeight(std::abs(x)) - 0.05f;
  // Eight posts stand from z -8.75 to 8.75. The next piece's first post comes at 20 - 8.75 =
  // 11.25, so the spacing of 2.5 runs on across the joint.
  for (float z = -10.0f + 1.25f; z < 10.0f; z += 2.5f) b.AddBox({x, y + 0.35f, z}, {0.1f, 0.7f, 0.1f}, dark);
  for (float h : {0.3f, 0.58f}) b.AddBox({x, y + h, 0.0f}, {0.05f, 0.09f, 19.9f}, wood);
}

// One stretch of bridge, centred on z with its walking surface at y = 0. The length is in the key
// to a thousandth, since bridges are cut into equal sections of varying length.
eng::MeshPtr PlankSectionMesh(float length) {
  const std::string key = "Bridge.Plank." + std::to_string(int(std::lround(length * 1000.0f)));
  return MeshBuilder::Cached(key, [length, key] {
    MeshBuilder b(key);
    b.SetFaceJitter(0.05f);
    // Boards are about 0.5 long and the pitch is then stretched to fit: a section of 1.2 gives
    // round(2.4) = 2 boards of 0.6. Each is drawn 0.02 short at both ends, which leaves gaps of
    // 0.04.
    const int boards = std::max(1, int(std::lround(length / 0.5f)));
    const float pitch = length / float(boards);
    const float hw = TerrainArt::kPlankWidth * 0.5f;
    for (int i = 0; i < boards; ++i) {
      const float z0 = -length * 0.5f + pitch * float(i) + 0.02f, z1 = z0 + pitch - 0.04f;
      const float y0 = -0.08f, y1 = 0.0f;
      // The hash runs from -1 to 1 and is brought to 0 to 1 first, so boards vary between 0.84 and
      // full white.
      const glm::vec4 c = Shade(kWhite, 0.84f + 0.16f * (Hash2(i, boards, 7) * 0.5f + 0.5f));
      // Top and ends only: nobody looks at a plank from below, and the sides get one strip each.
      b.AddQuad({-hw, y1, z0}, {-hw, y1, z1}, {hw, y1, z1}, {hw, y1, z0}, c);
      b.AddQuad({-hw, y0, z1}, {hw, y0, z1}, {hw, y1, z1}, {-hw, y1, z1}, c);
      b.AddQuad({hw, y0, z0}, {-hw, y0, z0}, {-hw, y1, z0}, {hw, y1, z0}, c);
    }
    const float z0 = -length * 0.5f + 0.02f, z1 = length * 0.5f - 0.02f, y0 = -0.08f;
    const glm::vec4 side = Shade(kWhite, 0.7f);
    b.AddQuad({hw, y0, z1}, {hw, y0, z0}, {hw, 0.0f, z0}, {hw, 0.0f, z1}, side);
    b.AddQuad({-hw, y0, z0}, {-hw, y0, z1}, {-hw, 0.0f, z1}, {-hw, 0.0f, z0}, side);
    // Two posts down to the river bed at the section's start (four sides, no caps).
    const float postTop = -0.08f, postBottom = TerrainArt::kRiverBed - TerrainArt::kGroundTop;
    const glm::vec4 post = Shade(kWhite, 0.55f);
    for (float x : {-0.5f, 0.5f}) {
      const float zc = -length * 0.5f + 0.1f, h = 0.05f;
      // Corners 0 to 3 run round the bottom and 4 to 7 round the top in the same order; the quads
      // below are the +z, -z, +x and -x faces.
      const glm::vec3 p[8] = {{x - h, postBottom, zc - h}, {x + h, postBottom, zc - h},
                              {x + h, postBottom, zc + h}, {x - h, postBottom, zc + h},
                              {x - h, postTop, zc - h},    {x + h, postTop, zc - h},
                              {x + h, postTop, zc + h},    {x - h, postTop, zc + h}};
      b.AddQuad(p[3], p[2], p[6], p[7], post);
      b.AddQuad(p[1], p[0], p[4], p[5], post);
      b.AddQuad(p[2], p[1], p[5], p[6], post);
      b.AddQuad(p[0], p[3], p[7], p[4], post);
    }
    return b.Build();
  });
}

eng::MeshPtr WaterMesh(float length, float width) {
  const std::string key = "Water." + std::to_string(int(std::lround(length * 100))) + "x" +
                          std::to_string(int(std::lround(width * 100)));
  return MeshBuilder::Cached(key, [length, width, key] {
    MeshBuilder b(key);
    b.SetFaceJitter(0.08f);
    // Cells are at most 2.5 in either direction: a sheet 11.3 long and 14.6 wide gets 5 by 6.
    const int nx = std::max(1, int(std::ceil(width / 2.5f))), nz = std::max(1, int(std::ceil(length / 2.5f)));
    auto at = [&](int i, int j) {
      // The rim stays at y 0 so that sheets laid end to end meet, while inner points rise or sink
      // by up to 0.035.
      const bool edge = i == 0 || j == 0 || i == nx || j == nz;
      const float y = edge ? 0.0f : 0.035f * Hash2(i, j, 3);
      return glm::vec3(-width * 0.5f + width * float(i) / float(nx), y,
                       -length * 0.5f + length * float(j) / float(nz));
    };
    const glm::vec4 c = Shade(kWhite, 0.92f);
    for (int j = 0; j < nz; ++j)
      for (int i = 0; i < nx; ++i) b.AddQuad(at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j), c);
    return b.Build();
  });
}

// The caller's key must stand for both height and lean, as neither is added here. The fixed seed
// gives palms of the same size the same crown.
eng::MeshPtr PalmMesh(float height, float lean, const std::string& key) {
  return MeshBuilder::Cached(key, [height, lean, key] {
    MeshBuilder b(key);
    b.SetFaceJitter(0.05f);
    TerrainArt::AddPalmTo(b, height, lean, 11);
    return b.Build();
  });
}

// The side banks of a river piece with a few palms and reeds on them.
void AddRiverBankProps(MeshBuilder& b, float zMin, float zMax, uint32_t seed) {
  Rng rng(seed);
  for (float side : {-1.0f, 1.0f}) {
    for (int i = 0; i < 2; ++i) {
      // The two plants sit around a quarter and three quarters of the range. From 0.5 to 9.5 that
      // means 2.75 and 7.25, each shifted by up to 1.5.
      const float z = zMin + (zMax - zMin) * (0.25f + 0.5f * float(i)) + rng.Range(-1.5f, 1.5f);
      b.Push();
      b.Translate({side * rng.Range(8.1f, 8.6f), 0.3f, z});
      b.Rotate({0, rng.Range(0.0f, 360.0f), 0});
      // Each side gets one palm and one bush, in opposite order: the palm comes first on the left
      // and second on the right.
      if ((i + int(side > 0)) % 2 == 0) {
        TerrainArt::AddPalmTo(b, rng.Range(2.4f, 3.2f), side * 0.5f, rng.Next());
      } else {
        TerrainArt::AddBushTo(b, rng.Range(0.5f, 0.8f), rng.Next());
      }
      b.Pop();
    }
    for (int i = 0; i < 3; ++i) {
      b.Push();
      b.Translate({side * rng.Range(7.0f, 7.3f), -0.75f, rng.Range(zMin, zMax)});
      TerrainArt::AddTuftTo(b, rng.Next());
      b.Pop();
    }
  }
}

// Shared frame of the land pieces: ground and props become two cached meshes under one root.
// Style, props and seed are not part of the cache key, so a key must always come with the same
// ones. The builders capture by reference and must have run by the time this returns.
ModelNode LandNode(const std::string& name, const std::string& key, const GroundStyle& style,
                   const std::function<void(MeshBuilder&)>& props, uint32_t seed) {
  eng::MeshPtr ground = MeshBuilder::Cached(key + ".Ground", [&] {
    MeshBuilder b(key + ".Ground");
    b.SetFaceJitter(0.04f);
    GridOptions o;
    o.seed = seed;
    AddProfileGrid(b, LandProfile(), Rows(-10.0f, 10.0f, 2.5f), style, o);
    return b.Build();
  });
  eng::MeshPtr propMesh = MeshBuilder::Cached(key + ".Props", [&] {
    MeshBuilder b(key + ".Props");
    b.SetFaceJitter(0.05f);
    props(b);
    return b.Build();
  });
  ModelNode root = MakeNode(name);
  root.children.push_back(MakeNode("Ground", ground, "Painted"));
  root.children.push_back(MakeNode("Props", propMesh, "Painted"));
  return root;
}

}  // namespace

float TerrainArt::BankHeight(float absX) {
  if (absX <= kStripHalfWidth) return kGroundTop;
  // Starts at index 3, the top of the kerb, because everything before it is strip or the vertical
  // face. Adding points to the strip means moving this start.
  for (size_t i = 3; i + 1 < kLandHalf.size(); ++i) {
    const Point a = kLandHalf[i], c = kLandHalf[i + 1];
    if (absX <= c.x) return a.y + (c.y - a.y) * (absX - a.x) / std::max(c.x - a.x, 1e-6f);
  }
  return kLandHalf.back().y;
}

// Builds a trunk bending towards +x with a crown of fronds at its tip, standing on the local
// origin. Lean is how far the tip ends up sideways.
void TerrainArt::AddPalmTo(MeshBuilder& b, float height, float lean, uint32_t seed) {
  Rng rng(seed);
  const glm::vec4 trunk = PaletteColor("Trunk"), trunkDark = Shade(PaletteColor("Trunk"), 0.82f);
  const glm::vec4 leaves = PaletteColor("Leaves"), leavesLight = Shade(PaletteColor("Leaves"), 1.15f);
  const int segments = 5;
  glm::vec3 p(0.0f);
  for (int i = 0; i < segments; ++i) {
    const float t0 = float(i) / segments, t1 = float(i + 1) / segments;
    // Sideways travel grows with the square of the height, so the trunk leaves the ground almost
    // upright. With height 3 and lean 0.3, the first joint is at (0.012, 0.6) and the last at
    // (0.3, 3).
    const glm::vec3 q(lean * t1 * t1, height * t1, 0.0f);
    const glm::vec3 d = q - p;
    const float r0 = 0.16f - 0.07f * t0, r1 = 0.16f - 0.07f * t1;
    b.Push();
    b.Translate(p);
    // Turns the upright frustum so that its axis runs from p to q; the sign is negative because a
    // positive turn about z tips +y towards -x.
    b.Rotate({0, 0, -glm::degrees(std::atan2(d.x, d.y))});
    // Each segment starts a tenth wider than the radius at its foot, which makes a visible step at
    // every joint. Only the last one is capped, as the others end inside the next.
    b.AddFrustum({0, 0, 0}, r0 * 1.1f, r1, glm::length(d), 6, (i % 2) ? trunkDark : trunk, i == segments - 1);
    b.Pop();
    p = q;
  }
  const int fronds = 6;
  const float phase = rng.Range(0.0f, 2.0f * kPi);
  for (int f = 0; f < fronds; ++f) {
    // Six fronds at even 60 degree steps; the random phase turns the crown as a whole.
    const float a = phase + 2.0f * kPi * float(f) / float(fronds);
    const glm::vec3 dir(std::cos(a), 0.0f, std::sin(a));
    const glm::vec3 side(-dir.z, 0.0f, dir.x);
    const float len = height * rng.Range(0.36f, 0.44f);
    const glm::vec4 col = (f % 2) ? leaves : leavesLight;
    glm::vec3 prevC = p, prevL = p, prevR = p;
    for (int s = 1; s <= 2; ++s) {
      const float t = float(s) / 2.0f;
      // A lift linear in t against a droop quadratic in t arches the frond. At length 1.2 the
      // middle is 0.037 below the trunk's tip and the end 0.398 below.
      const glm::vec3 c = p + dir * (len * t) + glm::vec3(0, 0.25f * t - 0.9f * len * t * t * 0.6f, 0);
      // The half width is 0.24 in the middle and zero at the tip. The edges hang 0.06 under the
      // centre line, which folds the leaf into a ridge.
      const float w = (s == 2) ? 0.0f : 0.24f;
      const glm::vec3 l = c + side * w - glm::vec3(0, 0.06f, 0), r = c - side * w - glm::vec3(0, 0.06f, 0);
      // Drawn from both sides, because a frond has no thickness and is seen from above and below.
      b.AddDoubleTriangle(prevC, c, l, col);
      b.AddDoubleTriangle(prevC, l, prevL, col);
      b.AddDoubleTriangle(prevC, r, c, col);
      b.AddDoubleTriangle(prevC, prevR, r, col);
      prevC = c;
      prevL = l;
      prevR = r;
    }
  }
  for (int i = 0; i < 2; ++i) {
    // 3.1 radians puts the two balls almost opposite each other, tucked just under the crown.
    const float a = phase + 3.1f * float(i);
    b.AddSphere(p + glm::vec3(0.11f * std::cos(a), -0.1f, 0.11f * std::sin(a)), 0.085f, 0, Rgb(0x6B4226));
  }
}

void TerrainArt::AddBushTo(MeshBuilder& b, float size, uint32_t seed) {
  Rng rng(seed);
  const glm::vec4 leaves = PaletteColor("Leaves"), dark = PaletteColor("GrassDark");
  for (int i = 0; i < 3; ++i) {
    const float a = 2.1f * float(i) + rng.Range(0.0f, 1.0f);
    const float r = size * rng.Range(0.45f, 0.6f);
    // Each ball's centre is 0.8 of its radius up, so its lowest fifth of a radius is under the
    // ground. Steps of 2.1 radians spread the three roughly evenly around the middle.
    const glm::vec3 c(std::cos(a) * size * 0.35f, r * 0.8f, std::sin(a) * size * 0.35f);
    b.AddSphere(c, r, 0, Mix(leaves, dark, rng.Range(0.0f, 0.6f)));
  }
}

void TerrainArt::AddRockTo(MeshBuilder& b, float size, uint32_t seed) {
  Rng rng(seed);
  const glm::vec3 r(size * rng.Range(0.5f, 0.7f), size * rng.Range(0.3f, 0.45f),
                    size * rng.Range(0.45f, 0.6f));
  // Lifting the centre by only 0.6 of the height radius buries the lower part, so the rock looks
  // set into the ground.
  b.AddRock({0, r.y * 0.6f, 0}, r, 0, 0.2f, seed, Shade(PaletteColor("Rock"), rng.Range(0.85f, 1.05f)));
}

void TerrainArt::AddFlowerTo(MeshBuilder& b, const glm::vec4& petals, uint32_t seed) {
  // A small patch: two or three blooms on stems of different heights.
  Rng rng(seed);
  const int blooms = 2 + rng.Int(2);
  for (int i = 0; i < blooms; ++i) {
    // The first bloom stands in the centre; the others are 0.16 away, at 2.3 and 4.6 radians.
    const float a = 2.3f * float(i), d = i ? 0.16f : 0.0f;
    const glm::vec3 at(d * std::cos(a), 0.0f, d * std::sin(a));
    const float h = rng.Range(0.3f, 0.5f);
    b.AddFrustum(at, 0.025f, 0.02f, h, 3, PaletteColor("GrassDark"), false);
    b.AddOctahedron(at + glm::vec3(0, h, 0), 0.14f, 0.06f, i == 2 ? Shade(petals, 0.9f) : petals);
    b.AddOctahedron(at + glm::vec3(0, h + 0.04f, 0), 0.05f, 0.035f, Rgb(0xFFE066));
  }
}

void TerrainArt::AddTuftTo(MeshBuilder& b, uint32_t seed) {
  Rng rng(seed);
  const glm::vec4 c = Mix(PaletteColor("Grass"), PaletteColor("GrassDark"), rng.Range(0.3f, 0.9f));
  for (int i = 0; i < 3; ++i) {
    b.Push();
    // The three blades are turned 120 degrees apart and tilted by up to 20 degrees on two axes.
    b.Rotate({rng.Range(-20.0f, 20.0f), float(i) * 120.0f, rng.Range(-20.0f, 20.0f)});
    b.AddCone({0.06f * float(i - 1), 0, 0}, 0.05f, rng.Range(0.25f, 0.4f), 4, c);
    b.Pop();
  }
}

void TerrainArt::AddTreeTo(MeshBuilder& b, float height, uint32_t seed) {
  Rng rng(seed);
  // The trunk needs no cap: it ends at half the height, inside the lower ball, which spans 0.34 to
  // 0.9 of the height. The upper ball tops out at 1.05, so a tree of 1.6 is really about 1.68
  // tall.
  b.AddFrustum({0, 0, 0}, 0.12f, 0.08f, height * 0.5f, 5, PaletteColor("Trunk"), false);
  const glm::vec4 leaves = PaletteColor("Leaves");
  b.AddSphere({0, height * 0.62f, 0}, height * 0.28f, 0, leaves);
  b.AddSphere({height * 0.08f, height * 0.85f, -height * 0.05f}, height * 0.2f, 0,
              Shade(leaves, rng.Range(1.05f, 1.15f)));
}

ModelNode TerrainArt::PlainLand(int variant) {
  // Wraps any number into the table, negatives included: -1 gives the last variant. A plain
  // remainder would stay negative.
  variant = ((variant % kPlainVariants) + kPlainVariants) % kPlainVariants;
  const Variant& v = kVariants[variant];
  const std::string key = "Land.Plain" + std::to_string(variant);
  auto props = [&v, variant](MeshBuilder& b) {
    PropScatter s(b, uint32_t(variant) + 101u);
    // Large props go first and claim their room, and smaller ones then fit around them. The order
    // also fixes which random numbers each kind receives, so moving a call changes the whole
    // piece.
    s.Place(v.palms, 4.6f, 8.0f, 1.0f, [&](float side, uint32_t seed) {
      // Sizes come from the seed handed to the prop: the remainder is 0 to 99, so palms are
      // between 2.6 and 3.79 tall.
      AddPalmTo(b, 2.6f + float(seed % 100) * 0.012f, side * 0.45f, seed);
    });
    s.Place(v.trees, 4.8f, 8.2f, 1.0f,
            [&](float, uint32_t seed) { AddTreeTo(b, 2.0f + float(seed % 50) * 0.02f, seed); });
    s.Place(v.bushes, 4.0f, 8.4f, 0.7f,
            [&](float, uint32_t seed) { AddBushTo(b, 0.75f + float(seed % 40) * 0.01f, seed); });
    s.Place(v.rocks, 3.7f, 8.5f, 0.6f,
            [&](float, uint32_t seed) { AddRockTo(b, 0.7f + float(seed % 60) * 0.01f, seed); });
    s.Place(v.flowers, 3.5f, 8.6f, 0.3f,
            [&](float, uint32_t seed) { AddFlowerTo(b, kFlowerColours[seed % 6], seed); });
    s.Place(v.tufts, kPropMinX, 8.6f, 0.15f, [&](float, uint32_t seed) { AddTuftTo(b, seed); });
    if (v.fence) {
      AddBankFence(b, -3.7f);
      AddBankFence(b, 3.7f);
    }
    if (v.sandPatches)
      s.Place(4, 4.5f, 8.0f, 0.9f, [&](float, uint32_t) {
        // A flat disc whose top is 0.1 above the local origin, about 0.06 above the bank once the
        // scatter's sinking is counted.
        b.AddFrustum({0, -0.1f, 0}, 0.9f, 0.8f, 0.2f, 6, PaletteColor("Sand"));
      });
  };
  ModelNode root = LandNode("PlainLand", key, GrassStyle(v.tint), props, uint32_t(variant) + 1u);
  return root;
}

ModelNode TerrainArt::EarthLand() {
  auto props = [](MeshBuilder& b) {
    PropScatter s(b, 977u);
    s.Place(7, 3.6f, 8.5f, 0.5f,
            [&](float, uint32_t seed) { AddRockTo(b, 0.45f + float(seed % 60) * 0.012f, seed); });
    s.Place(10, kPropMinX, 8.6f, 0.15f, [&](float, uint32_t seed) { AddTuftTo(b, seed); });
    s.Place(2, 4.0f, 8.2f, 0.6f, [&](float, uint32_t seed) { AddBushTo(b, 0.55f, seed); });
  };
  return LandNode("EarthLand", "Land.Earth", EarthStyle(), props, 55u);
}

// The shore where land turns into river: land from z -10 to -1, river from -1 to 10, both in one
// mesh.
ModelNode TerrainArt::BridgeHead() {
  eng::MeshPtr ground = MeshBuilder::Cached("Land.BridgeHead.Ground", [] {
    MeshBuilder b("Land.BridgeHead.Ground");
    b.SetFaceJitter(0.04f);
    const GroundStyle style = GrassStyle(glm::vec3(1.0f));
    GridOptions land;
    land.seed = 201;
    land.capBottom = kRiverBed;  // the earth face at the shore drops to the river bed
    // The land rows are listed by hand because the last one is only 1.5 deep, ending exactly where
    // the river begins.
    AddProfileGrid(b, LandProfile(), {-10.0f, -7.5f, -5.0f, -2.5f, -1.0f}, style, land);
    GridOptions river;
    river.seed = 202;
    // The land's end face already closes the joint at z -1, so the river needs no start cap there.
    river.capStart = false;
    AddProfileGrid(b, RiverProfile(), Rows(-1.0f, 10.0f, 2.75f), style, river);
    AddRiverBankProps(b, 0.5f, 9.5f, 203);
    // The z range keeps these props on the land part, clear of the shore.
    PropScatter s(b, 204, -9.4f, -2.0f);
    s.Place(4, kPropMinX, 8.6f, 0.15f,
            [&](float, uint32_t seed) { AddFlowerTo(b, kFlowerColours[seed % 6], seed); });
    s.Place(1, 4.8f, 8.0f, 1.0f, [&](float side, uint32_t seed) { AddPalmTo(b, 2.8f, side * 0.45f, seed); });
    return b.Build();
  });
  ModelNode root = MakeNode("BridgeHead");
  root.children.push_back(MakeNode("Ground", ground, "Painted"));
  ModelNode water = Water(11.3f, 14.6f);
  // A sheet 11.3 long centred on 4.35 covers z -1.3 to 10: it tucks 0.3 under the land at the
  // shore and ends flush with the piece.
  water.position = {0.0f, kWaterTop, 4.35f};
  root.children.push_back(std::move(water));
  // The two runs meet at -1 + 5.5 = 4.5 and the second ends at 10, the piece's far edge.
  ModelNode start = BridgePlank(5.5f, -1.0f);
  start.name = "BridgeStart";
  ModelNode end = BridgePlank(5.5f, 4.5f);
  end.name = "BridgeEnd";
  root.children.push_back(std::move(start));
  root.children.push_back(std::move(end));
  return root;
}

ModelNode TerrainArt::BridgeSpan() {
  eng::MeshPtr ground = MeshBuilder::Cached("Land.BridgeSpan.Ground", [] {
    MeshBuilder b("Land.BridgeSpan.Ground");
    b.SetFaceJitter(0.04f);
    GridOptions river;
    river.seed = 301;
    AddProfileGrid(b, RiverProfile(), Rows(-10.0f, 10.0f, 2.5f), GrassStyle(glm::vec3(1.0f)), river);
    AddRiverBankProps(b, -9.5f, 9.5f, 302);
    return b.Build();
  });
  ModelNode root = MakeNode("BridgeSpan");
  root.children.push_back(MakeNode("Ground", ground, "Painted"));
  ModelNode water = Water(kPieceLength, 14.6f);
  water.position = {0.0f, kWaterTop, 0.0f};
  root.children.push_back(std::move(water));
  const char* names[] = {"PlanksLeft", "PlanksMiddle", "PlanksRight"};
  for (int c = 0; c < 3; ++c) {
    ModelNode lane = BridgePlank(kPieceLength, -kPieceLength * 0.5f);
    lane.name = names[c];
    // Lanes lie at x -1.2, 0 and 1.2. Shifting the group moves its mesh and its "Plank" children
    // together.
    lane.position.x = 1.2f * float(c - 1);
    root.children.push_back(std::move(lane));
  }
  return root;
}

// Lays planks from startZ onwards along +z, cut into equal sections no longer than kPlankSection
// apart from a tiny rounding allowance. Very short or negative lengths are raised to 0.1, so there
// is at least one section.
ModelNode TerrainArt::BridgePlank(float length, float startZ) {
  ModelNode group = MakeNode("Bridge");
  length = std::max(length, 0.1f);
  const int sections = std::max(1, int(std::ceil(length / kPlankSection - 1e-4f)));
  const float each = length / float(sections);
  // One mesh for the whole run of planks keeps a bridge to one draw; the "Plank" children stay as the
  // places the game hangs one collider each on.
  const eng::MeshPtr section = PlankSectionMesh(each);
  // Startz is part of the key because the offsets are baked into the vertices, so equal bridges
  // starting elsewhere need their own mesh.
  const std::string key = "Bridge.Planks." + std::to_string(int(std::lround(each * 1000.0f))) + "." +
                          std::to_string(sections) + "." + std::to_string(int(std::lround(startZ * 1000.0f)));
  group.mesh = MeshBuilder::Cached(key, [&] {
    auto merged = std::make_shared<eng::Mesh>();
    merged->name = key;
    for (int i = 0; i < sections; ++i) {
      const glm::vec3 offset{0.0f, kGroundTop, startZ + each * (float(i) + 0.5f)};
      // Taken before this copy's vertices go in, so it is the offset its indices need to point at
      // their own vertices.
      const uint32_t base = uint32_t(merged->vertices.size());
      // Copied by value, since the section mesh is shared through the cache and must stay centred.
      for (eng::Vertex v : section->vertices) {
        v.position += offset;
        merged->vertices.push_back(v);
      }
      for (uint32_t idx : section->indices) merged->indices.push_back(base + idx);
    }
    merged->ComputeBounds();
    return eng::MeshPtr(merged);
  });
  group.material = "Wood";
  for (int i = 0; i < sections; ++i)
    group.children.push_back(
        MakeNode("Plank", nullptr, "", {0.0f, kGroundTop, startZ + each * (float(i) + 0.5f)}));
  return group;
}

ModelNode TerrainArt::Water(float length, float width) {
  return MakeNode("Water", WaterMesh(length, width), "Water");
}

ModelNode TerrainArt::Boat() {
  eng::MeshPtr mesh = MeshBuilder::Cached("Boat", [] {
    MeshBuilder b("Boat");
    b.SetFaceJitter(0.04f);
    const glm::vec4 hull = Rgb(0xF5F1E6), stripe = PaletteColor("BarrierRed"), deck = PaletteColor("Wood");
    // Corners 2 and 3 coincide, as do 6 and 7, which pinches the box into a wedge with its bow at
    // +z.
    const glm::vec3 h[8] = {{-0.3f, -0.5f, -1.0f}, {0.3f, -0.5f, -1.0f},   {0.0f, -0.5f, 1.05f},
                            {0.0f, -0.5f, 1.05f},  {-0.5f, 0.15f, -1.25f}, {0.5f, 0.15f, -1.25f},
                            {0.0f, 0.15f, 1.35f},  {0.0f, 0.15f, 1.35f}};
    b.AddHexahedron(h, hull);
    // The stripe is a second wedge slightly wider than the hull. At its lower edge it is 0.47 wide
    // to each side against the hull's 0.45, so it stays visible.
    const glm::vec3 s[8] = {{-0.47f, -0.02f, -1.22f}, {0.47f, -0.02f, -1.22f}, {0.0f, -0.02f, 1.31f},
                            {0.0f, -0.02f, 1.31f},    {-0.51f, 0.1f, -1.27f},  {0.51f, 0.1f, -1.27f},
                            {0.0f, 0.1f, 1.37f},      {0.0f, 0.1f, 1.37f}};
    b.AddHexahedron(s, stripe);
    const glm::vec3 d[8] = {{-0.44f, 0.15f, -1.18f}, {0.44f, 0.15f, -1.18f},  {0.0f, 0.15f, 1.22f},
                            {0.0f, 0.15f, 1.22f},    {-0.44f, 0.18f, -1.18f}, {0.44f, 0.18f, -1.18f},
                            {0.0f, 0.18f, 1.22f},    {0.0f, 0.18f, 1.22f}};
    b.AddHexahedron(d, deck);
    b.AddCylinder({0, 1.14f, 0.1f}, 0.04f, 1.95f, 5, PaletteColor("WoodDark"));
    b.AddBox({0, 0.45f, -0.4f}, {0.04f, 0.04f, 1.0f}, PaletteColor("WoodDark"));
    // The sails are single triangles without thickness, so they are drawn from both sides.
    b.AddDoubleTriangle({0, 0.48f, 0.06f}, {0, 2.0f, 0.08f}, {0, 0.48f, -0.9f}, Rgb(0xFFFFFF));
    b.AddDoubleTriangle({0, 1.8f, 0.16f}, {0, 0.45f, 0.16f}, {0, 0.45f, 1.1f}, PaletteColor("TShirt"));
    return b.Build();
  });
  return MakeNode("Boat", mesh, "Painted");
}

ModelNode TerrainArt::Palm(float height) {
  height = std::clamp(height, 0.5f, 12.0f);
  const std::string key = "Palm." + std::to_string(int(std::lround(height * 100.0f)));
  // Lean is a fixed 12 percent of the height, so the height alone is enough for the cache key.
  return MakeNode("Palm", PalmMesh(height, height * 0.12f, key), "Painted");
}

ModelNode TerrainArt::FallingPalm() {
  ModelNode root = MakeNode("FallingPalm");
  // The palm's foot is at this child's origin, so rotating "Trunk" tips it over about its foot
  // while the root stays put.
  root.children.push_back(MakeNode("Trunk", PalmMesh(3.0f, 0.3f, "Palm.Falling"), "Painted"));
  return root;
}

}  // namespace art
