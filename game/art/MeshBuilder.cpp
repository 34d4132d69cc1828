/*
 * Builds faceted meshes from simple solids and flat outlines. Each Add method breaks its shape
 * into triangles in local space and hands them, directly or through helpers such as AddQuad and
 * AddOutward, to Emit, which applies the current transform, settles the winding, drops slivers and
 * appends three fresh vertices with one face normal. The transform and jitter amount act on shapes
 * added after they are set, and reordering Add calls changes the jitter each face gets. Build then
 * copies the gathered vertices into a mesh, and Cached keeps finished meshes per key for the whole
 * process.
 */
#include "game/art/MeshBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <mutex>
#include <numeric>
#include <unordered_map>

namespace art {

namespace {

constexpr float kPi = 3.14159265358979f;

float Cross2(const glm::vec2& a, const glm::vec2& b) {
  return a.x * b.y - a.y * b.x;
}

// Shoelace sum: positive for a counter-clockwise outline, negative for a clockwise one, zero for
// an empty one. The unit square walked counter-clockwise gives 0.5 * 2 = 1.
float SignedArea(const std::vector<glm::vec2>& p) {
  float a = 0.0f;
  for (size_t i = 0; i < p.size(); ++i) a += Cross2(p[i], p[(i + 1) % p.size()]);
  return 0.5f * a;
}

// Strict test for a counter-clockwise triangle a, b, c: a point on an edge or corner counts as
// outside, so outline points that merely touch an ear do not block it.
bool InTriangle(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b, const glm::vec2& c) {
  const float e = 1e-7f;
  return Cross2(b - a, p - a) > e && Cross2(c - b, p - b) > e && Cross2(a - c, p - c) > e;
}

uint32_t HashName(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char ch : s) h = (h ^ ch) * 16777619u;
  // NextJitter's xorshift would stay at zero forever if it started there, so a zero hash becomes
  // 1.
  return h ? h : 1u;
}

}  // namespace

glm::vec4 Rgb(uint32_t hex, float alpha) {
  return {float((hex >> 16) & 0xFF) / 255.0f, float((hex >> 8) & 0xFF) / 255.0f, float(hex & 0xFF) / 255.0f,
          alpha};
}

glm::vec4 Shade(const glm::vec4& c, float f) {
  return {std::clamp(c.x * f, 0.0f, 1.0f), std::clamp(c.y * f, 0.0f, 1.0f), std::clamp(c.z * f, 0.0f, 1.0f),
          c.w};
}

glm::vec4 Mix(const glm::vec4& a, const glm::vec4& b, float t) {
  return a + (b - a) * t;
}

// The hash reads name_, not the parameter, which has been moved from by then; this relies on name_
// being declared before seed_.
MeshBuilder::MeshBuilder(std::string name) : name_(std::move(name)), seed_(HashName(name_)) {}

void MeshBuilder::Push() {
  stack_.push_back(transform_);
}

void MeshBuilder::Pop() {
  if (stack_.empty()) return;
  transform_ = stack_.back();
  stack_.pop_back();
}

// Multiplies on the right, so the offset is measured along axes already rotated and scaled by
// earlier calls, and the latest call acts on a point first.
void MeshBuilder::Translate(const glm::vec3& offset) {
  transform_ = glm::translate(transform_, offset);
}

void MeshBuilder::Rotate(const glm::vec3& e) {
  // Z first, then X, then Y: R = Ry * Rx * Rz.
  transform_ = glm::rotate(transform_, glm::radians(e.y), glm::vec3(0, 1, 0));
  transform_ = glm::rotate(transform_, glm::radians(e.x), glm::vec3(1, 0, 0));
  transform_ = glm::rotate(transform_, glm::radians(e.z), glm::vec3(0, 0, 1));
}

void MeshBuilder::Scale(const glm::vec3& f) {
  transform_ = glm::scale(transform_, f);
}

// Maps the low 16 bits to -1..1: 0 gives -1 and 65535 gives 1. Advancing seed_ ties each value to
// the number of faces jittered before it.
float MeshBuilder::NextJitter() {
  // xorshift: cheap, and the same sequence for the same mesh name every run.
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  return float(seed_ & 0xFFFF) / 65535.0f * 2.0f - 1.0f;
}

void MeshBuilder::Emit(glm::vec3 a, glm::vec3 b, glm::vec3 c, const glm::vec4& ca, const glm::vec4& cb,
                       const glm::vec4& cc) {
  a = glm::vec3(transform_ * glm::vec4(a, 1.0f));
  b = glm::vec3(transform_ * glm::vec4(b, 1.0f));
  c = glm::vec3(transform_ * glm::vec4(c, 1.0f));
  glm::vec4 colB = cb, colC = cc;
  // A mirroring transform flips the winding; swap back so faces keep pointing outwards.
  if (glm::determinant(glm::mat3(transform_)) < 0.0f) {
    std::swap(b, c);
    std::swap(colB, colC);
  }
  // The normal comes from the transformed corners, so non-uniform scale needs no separate normal
  // matrix.
  const glm::vec3 n = glm::cross(b - a, c - a);
  const float len2 = glm::dot(n, n);
  // Written as a negated comparison so that NaN lengths are dropped too. The squared limit 1e-14
  // means a cross product of length 1e-7, which is twice the triangle's area. Returning before
  // NextJitter keeps a dropped triangle from shifting the brightness of later faces.
  if (!(len2 > 1e-14f)) return;
  const glm::vec3 normal = n / std::sqrt(len2);
  float f = 1.0f;
  // One factor serves all three corners, so a face shifts as a whole; with jitter_ 0.05 it lies
  // between 0.95 and 1.05.
  if (jitter_ > 0.0f) f = 1.0f + jitter_ * NextJitter();
  vertices_.push_back({a, normal, Shade(ca, f), {}});
  vertices_.push_back({b, normal, Shade(colB, f), {}});
  vertices_.push_back({c, normal, Shade(colC, f), {}});
}

void MeshBuilder::AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                              const glm::vec4& color) {
  Emit(a, b, c, color, color, color);
}

void MeshBuilder::AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec4& ca,
                              const glm::vec4& cb, const glm::vec4& cc) {
  Emit(a, b, c, ca, cb, cc);
}

void MeshBuilder::AddDoubleTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                                    const glm::vec4& color) {
  Emit(a, b, c, color, color, color);
  Emit(a, c, b, color, color, color);
}

void MeshBuilder::AddQuad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                          const glm::vec4& color) {
  Emit(a, b, c, color, color, color);
  Emit(a, c, d, color, color, color);
}

// Turns the triangle so its normal points from `inside` towards its centroid, which lets callers
// pass the corners in either order. The test runs before the transform; Emit deals with mirroring
// afterwards.
void MeshBuilder::AddOutward(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                             const glm::vec3& inside, const glm::vec4& color) {
  const glm::vec3 n = glm::cross(b - a, c - a);
  const glm::vec3 centroid = (a + b + c) / 3.0f;
  if (glm::dot(n, centroid - inside) < 0.0f)
    Emit(a, c, b, color, color, color);
  else
    Emit(a, b, c, color, color, color);
}

// The fixed corner order sets the winding: bottom corners in p[0] to p[3], each top corner four
// places later. Exchanging top and bottom would turn all six faces inwards.
void MeshBuilder::AddHexahedron(const glm::vec3 (&p)[8], const glm::vec4& color) {
  AddQuad(p[0], p[1], p[2], p[3], color);  // bottom
  AddQuad(p[4], p[7], p[6], p[5], color);  // top
  AddQuad(p[3], p[2], p[6], p[7], color);  // +z
  AddQuad(p[1], p[0], p[4], p[5], color);  // -z
  AddQuad(p[2], p[1], p[5], p[6], color);  // +x
  AddQuad(p[0], p[3], p[7], p[4], color);  // -x
}

void MeshBuilder::AddBox(const glm::vec3& centre, const glm::vec3& size, const glm::vec4& color) {
  const glm::vec3 h = size * 0.5f;
  const glm::vec3 c = centre;
  const glm::vec3 p[8] = {c + glm::vec3(-h.x, -h.y, -h.z), c + glm::vec3(h.x, -h.y, -h.z),
                          c + glm::vec3(h.x, -h.y, h.z),   c + glm::vec3(-h.x, -h.y, h.z),
                          c + glm::vec3(-h.x, h.y, -h.z),  c + glm::vec3(h.x, h.y, -h.z),
                          c + glm::vec3(h.x, h.y, h.z),    c + glm::vec3(-h.x, h.y, h.z)};
  AddHexahedron(p, color);
}

void MeshBuilder::AddTaperedBox(const glm::vec3& b, const glm::vec2& bs, const glm::vec2& ts, float height,
                                const glm::vec4& color, const glm::vec2& shift) {
  const glm::vec2 hb = bs * 0.5f, ht = ts * 0.5f;
  const glm::vec3 t = b + glm::vec3(shift.x, height, shift.y);
  const glm::vec3 p[8] = {b + glm::vec3(-hb.x, 0, -hb.y), b + glm::vec3(hb.x, 0, -hb.y),
                          b + glm::vec3(hb.x, 0, hb.y),   b + glm::vec3(-hb.x, 0, hb.y),
                          t + glm::vec3(-ht.x, 0, -ht.y), t + glm::vec3(ht.x, 0, -ht.y),
                          t + glm::vec3(ht.x, 0, ht.y),   t + glm::vec3(-ht.x, 0, ht.y)};
  AddHexahedron(p, color);
}

void MeshBuilder::AddWedge(const glm::vec3& b, const glm::vec3& size, float lowHeight,
                           const glm::vec4& color) {
  const glm::vec3 h = size * 0.5f;
  const glm::vec3 p[8] = {b + glm::vec3(-h.x, 0, -h.z),       b + glm::vec3(h.x, 0, -h.z),
                          b + glm::vec3(h.x, 0, h.z),         b + glm::vec3(-h.x, 0, h.z),
                          b + glm::vec3(-h.x, size.y, -h.z),  b + glm::vec3(h.x, size.y, -h.z),
                          b + glm::vec3(h.x, lowHeight, h.z), b + glm::vec3(-h.x, lowHeight, h.z)};
  AddHexahedron(p, color);
}

void MeshBuilder::AddFrustum(const glm::vec3& base, float r0, float r1, float height, int segments,
                             const glm::vec4& color, bool caps) {
  segments = std::max(segments, 3);
  const glm::vec3 top = base + glm::vec3(0, height, 0);
  const glm::vec3 mid = base + glm::vec3(0, height * 0.5f, 0);
  // The modulo makes the last step reuse angle 0 exactly, which closes the seam: with 8 segments,
  // i = 8 gives 0 rather than a rounded 2 pi. Negating sin makes rising angles run
  // counter-clockwise seen from above, as the cap windings below expect.
  auto ring = [&](float r, const glm::vec3& c, int i) {
    const float a = 2.0f * kPi * float(i % segments) / float(segments);
    return c + glm::vec3(r * std::cos(a), 0.0f, -r * std::sin(a));
  };
  for (int i = 0; i < segments; ++i) {
    const glm::vec3 b0 = ring(r0, base, i), b1 = ring(r0, base, i + 1);
    const glm::vec3 t0 = ring(r1, top, i), t1 = ring(r1, top, i + 1);
    AddOutward(b0, b1, t1, mid, color);
    // For a cone r1 is 0, so t0 and t1 coincide and Emit drops this triangle.
    AddOutward(b0, t1, t0, mid, color);
    if (caps) {
      if (r1 > 0.0f) AddTriangle(top, t0, t1, color);
      if (r0 > 0.0f) AddTriangle(base, b1, b0, color);
    }
  }
}

void MeshBuilder::AddCylinder(const glm::vec3& centre, float radius, float height, int segments,
                              const glm::vec4& color) {
  AddFrustum(centre - glm::vec3(0, height * 0.5f, 0), radius, radius, height, segments, color);
}

void MeshBuilder::AddCone(const glm::vec3& base, float radius, float height, int segments,
                          const glm::vec4& color) {
  AddFrustum(base, radius, 0.0f, height, segments, color);
}

void MeshBuilder::AddSphere(const glm::vec3& centre, float radius, int detail, const glm::vec4& color) {
  AddIcosphere(centre, glm::vec3(radius), detail, 0.0f, 0, color);
}

void MeshBuilder::AddRock(const glm::vec3& centre, const glm::vec3& radii, int detail, float roughness,
                          uint32_t seed, const glm::vec4& color) {
  AddIcosphere(centre, radii, detail, roughness, seed, color);
}

// Subdivides a unit icosahedron, then scales it by radii and displaces the vertices. Each level
// turns one triangle into four and detail is clamped to 0..3, giving 20, 80, 320 or 1280 faces.
void MeshBuilder::AddIcosphere(const glm::vec3& centre, const glm::vec3& radii, int detail, float roughness,
                               uint32_t seed, const glm::vec4& color) {
  const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
  std::vector<glm::vec3> v = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                              {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
  for (auto& p : v) p = glm::normalize(p);
  std::vector<std::array<int, 3>> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                       {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                       {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                       {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  for (int d = 0; d < std::clamp(detail, 0, 3); ++d) {
    // Neighbouring triangles share an edge, and the cache gives both the same midpoint index.
    // Without it the copies would hash to different displacements and roughness would tear the
    // surface open.
    std::map<std::pair<int, int>, int> cache;
    auto midpoint = [&](int a, int b) {
      const auto key = std::minmax(a, b);
      auto it = cache.find(key);
      if (it != cache.end()) return it->second;
      v.push_back(glm::normalize(v[a] + v[b]));
      const int idx = int(v.size()) - 1;
      cache[key] = idx;
      return idx;
    };
    std::vector<std::array<int, 3>> next;
    for (const auto& tri : f) {
      const int a = midpoint(tri[0], tri[1]), b = midpoint(tri[1], tri[2]), c = midpoint(tri[2], tri[0]);
      next.push_back({tri[0], a, c});
      next.push_back({tri[1], b, a});
      next.push_back({tri[2], c, b});
      next.push_back({a, b, c});
    }
    f = std::move(next);
  }
  std::vector<glm::vec3> p(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    float k = 1.0f;
    if (roughness > 0.0f) {
      // Hash of the vertex index: stable for a seed, the same for every face sharing the vertex.
      uint32_t h = uint32_t(i) * 2654435761u ^ (seed * 40503u + 0x9E3779B9u);
      h ^= h >> 15;
      h *= 0x2C1B3C6Du;
      h ^= h >> 12;
      // The hash maps to -1..1, so k spans 1 - roughness to 1 + roughness: 0.16 gives 0.84 to
      // 1.16.
      k += roughness * (float(h & 0xFFFF) / 65535.0f * 2.0f - 1.0f);
    }
    p[i] = centre + v[i] * radii * k;
  }
  for (const auto& tri : f) AddOutward(p[tri[0]], p[tri[1]], p[tri[2]], centre, color);
}

void MeshBuilder::AddDome(const glm::vec3& base, float radius, int rings, int segments,
                          const glm::vec4& color) {
  rings = std::max(rings, 1);
  segments = std::max(segments, 3);
  auto point = [&](int ring, int seg) {
    // Ring 0 lies on the base and the last ring at the pole, so 2 rings give latitudes 0, 45 and
    // 90 degrees.
    const float lat = 0.5f * kPi * float(ring) / float(rings);
    const float lon = 2.0f * kPi * float(seg % segments) / float(segments);
    const float r = radius * std::cos(lat);
    return base + glm::vec3(r * std::cos(lon), radius * std::sin(lat), -r * std::sin(lon));
  };
  for (int k = 0; k < rings; ++k)
    for (int s = 0; s < segments; ++s) {
      const glm::vec3 a = point(k, s), b = point(k, s + 1), c = point(k + 1, s + 1), d = point(k + 1, s);
      AddOutward(a, b, c, base, color);
      AddOutward(a, c, d, base, color);
    }
}

void MeshBuilder::AddTorus(const glm::vec3& centre, float R, float r, int majorSegments, int minorSegments,
                           const glm::vec4& color) {
  majorSegments = std::max(majorSegments, 3);
  minorSegments = std::max(minorSegments, 3);
  auto dir = [&](float a) { return glm::vec3(std::cos(a), 0.0f, -std::sin(a)); };
  auto point = [&](int i, int j) {
    const float a = 2.0f * kPi * float(i) / float(majorSegments);
    const float b = 2.0f * kPi * float(j) / float(minorSegments);
    return centre + dir(a) * (R + r * std::cos(b)) + glm::vec3(0, r * std::sin(b), 0);
  };
  for (int i = 0; i < majorSegments; ++i) {
    // Point on the tube's centre line halfway along this segment. Outwardness is judged from here
    // because `centre` lies in the hole, outside the tube, and would turn the inner faces the
    // wrong way.
    const glm::vec3 tube = centre + dir(2.0f * kPi * (float(i) + 0.5f) / float(majorSegments)) * R;
    for (int j = 0; j < minorSegments; ++j) {
      const glm::vec3 a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1), d = point(i, j + 1);
      AddOutward(a, b, c, tube, color);
      AddOutward(a, c, d, tube, color);
    }
  }
}

void MeshBuilder::AddOctahedron(const glm::vec3& c, float radius, float halfHeight, const glm::vec4& color) {
  const glm::vec3 top = c + glm::vec3(0, halfHeight, 0), bottom = c - glm::vec3(0, halfHeight, 0);
  const glm::vec3 ring[4] = {c + glm::vec3(radius, 0, 0), c + glm::vec3(0, 0, -radius),
                             c + glm::vec3(-radius, 0, 0), c + glm::vec3(0, 0, radius)};
  for (int i = 0; i < 4; ++i) {
    AddOutward(ring[i], ring[(i + 1) % 4], top, c, color);
    AddOutward(ring[i], ring[(i + 1) % 4], bottom, c, color);
  }
}

// Cuts off one convex corner at a time, so n points yield at most n - 2 triples. For a
// counter-clockwise square 0, 1, 2, 3 the first ear is 3, 0, 1 and the rest is 1, 2, 3.
std::vector<int> MeshBuilder::Triangulate(const std::vector<glm::vec2>& poly) {
  std::vector<int> out;
  if (poly.size() < 3 || std::abs(SignedArea(poly)) < 1e-9f) return out;
  std::vector<int> idx(poly.size());
  std::iota(idx.begin(), idx.end(), 0);
  // The ear test needs counter-clockwise order; only the index list is reversed, so the results
  // still refer to the caller's points.
  if (SignedArea(poly) < 0.0f) std::reverse(idx.begin(), idx.end());
  // Each pass removes exactly one index, so the loop ends with three even when no ear is found.
  while (idx.size() > 3) {
    const size_t m = idx.size();
    bool clipped = false;
    for (size_t i = 0; i < m && !clipped; ++i) {
      const int a = idx[(i + m - 1) % m], b = idx[i], c = idx[(i + 1) % m];
      if (Cross2(poly[b] - poly[a], poly[c] - poly[a]) <= 1e-9f) continue;  // reflex or flat corner
      bool blocked = false;
      // A corner is an ear only if no other remaining point lies inside its triangle; clipping
      // past one would cover area outside the outline.
      for (int k : idx) {
        if (k == a || k == b || k == c) continue;
        if (InTriangle(poly[k], poly[a], poly[b], poly[c])) {
          blocked = true;
          break;
        }
      }
      if (blocked) continue;
      out.insert(out.end(), {a, b, c});
      idx.erase(idx.begin() + long(i));
      clipped = true;
    }
    if (!clipped) {
      // Only collinear leftovers remain: drop the flattest corner and go on.
      idx.erase(idx.begin());
    }
  }
  if (idx.size() == 3 && Cross2(poly[idx[1]] - poly[idx[0]], poly[idx[2]] - poly[idx[0]]) > 1e-9f)
    out.insert(out.end(), {idx[0], idx[1], idx[2]});
  return out;
}

void MeshBuilder::AddExtrudedShape(const std::vector<glm::vec2>& outlineIn, float depth,
                                   const glm::vec4& color) {
  std::vector<glm::vec2> outline = outlineIn;
  if (outline.size() < 3) return;
  // Reversed here as well, not just in Triangulate, because the side walls below take their
  // outward facing from this order.
  if (SignedArea(outline) < 0.0f) std::reverse(outline.begin(), outline.end());
  const float hz = depth * 0.5f;
  const std::vector<int> tris = Triangulate(outline);
  auto front = [&](int i) { return glm::vec3(outline[i], hz); };
  auto back = [&](int i) { return glm::vec3(outline[i], -hz); };
  for (size_t t = 0; t + 2 < tris.size(); t += 3) {
    AddTriangle(front(tris[t]), front(tris[t + 1]), front(tris[t + 2]), color);
    AddTriangle(back(tris[t]), back(tris[t + 2]), back(tris[t + 1]), color);
  }
  const int n = int(outline.size());
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    AddQuad(back(i), back(j), front(j), front(i), color);
  }
}

void MeshBuilder::AddProfileShape(const std::vector<glm::vec2>& profileZY, float width,
                                  const glm::vec4& color) {
  // The outline's x becomes z and the extrusion runs along x: a quarter turn about y.
  Push();
  // Turning by -90 sends +x to +z, so a profile point (2, 1) lands at z 2, y 1; +90 would flip
  // front and back.
  Rotate(glm::vec3(0.0f, -90.0f, 0.0f));
  AddExtrudedShape(profileZY, width, color);
  Pop();
}

// No vertices are shared, so the indices simply count 0, 1, 2 and so on. The builder keeps its
// data and can be extended and built again.
eng::MeshPtr MeshBuilder::Build() const {
  auto mesh = std::make_shared<eng::Mesh>();
  mesh->name = name_;
  mesh->vertices = vertices_;
  mesh->indices.resize(vertices_.size());
  std::iota(mesh->indices.begin(), mesh->indices.end(), 0u);
  mesh->ComputeBounds();
  return mesh;
}

// The key must name everything that shapes the mesh, since a hit returns the stored one without
// looking at `make`.
eng::MeshPtr MeshBuilder::Cached(const std::string& key, const std::function<eng::MeshPtr()>& make) {
  static std::mutex mutex;
  static std::unordered_map<std::string, eng::MeshPtr> cache;
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
  }
  eng::MeshPtr mesh = make();  // built outside the lock: builders may ask for other cached meshes
  std::lock_guard<std::mutex> lock(mutex);
  // Two threads that miss together both build; emplace keeps the first entry, so both still return
  // the same mesh.
  auto [it, inserted] = cache.emplace(key, std::move(mesh));
  return it->second;
}

}  // namespace art
