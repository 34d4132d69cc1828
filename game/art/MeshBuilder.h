#pragma once
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/render/Mesh.h"

namespace art {

// 0xRRGGBB as a display colour (the values go to the renderer as they are, like the clear colour).
glm::vec4 Rgb(uint32_t hex, float alpha = 1.0f);
// Brightness factor on rgb, alpha kept.
glm::vec4 Shade(const glm::vec4& color, float factor);
glm::vec4 Mix(const glm::vec4& a, const glm::vec4& b, float t);

// Accumulates a triangle list for the faceted low-poly look: every triangle gets its own three
// vertices and its face normal. Every Add* call goes through the current transform (Push/Pop like
// a matrix stack); front faces wind counter-clockwise. Degenerate triangles are dropped, so every
// normal is unit length.
class MeshBuilder {
 public:
  explicit MeshBuilder(std::string name = {});

  // Transform stack. Rotations use the scene's convention: Euler degrees applied Z, then X, then Y.
  void Push();
  void Pop();  // back to the last pushed transform; ignored when nothing is pushed
  void Translate(const glm::vec3& offset);
  void Rotate(const glm::vec3& eulerDegrees);
  void Scale(const glm::vec3& factors);
  void SetTransform(const glm::mat4& m) { transform_ = m; }
  const glm::mat4& Transform() const { return transform_; }

  // Each face's brightness is varied by up to +-amount (deterministic per builder), so flat areas
  // read as facets. 0 turns it off.
  void SetFaceJitter(float amount) { jitter_ = amount; }

  void AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec4& color);
  void AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec4& ca,
                   const glm::vec4& cb, const glm::vec4& cc);
  // Both windings, for thin leaves and sails seen from either side.
  void AddDoubleTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec4& color);
  void AddQuad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
               const glm::vec4& color);  // a-b-c-d counter-clockwise seen from the front

  // Axis-aligned box (in the current transform) around its centre.
  void AddBox(const glm::vec3& centre, const glm::vec3& size, const glm::vec4& color);
  // Box whose footprint shrinks or grows from bottom to top; `topShift` moves the top face in x/z.
  void AddTaperedBox(const glm::vec3& baseCentre, const glm::vec2& bottomSizeXZ, const glm::vec2& topSizeXZ,
                     float height, const glm::vec4& color, const glm::vec2& topShiftXZ = glm::vec2(0.0f));
  // Box with a sloped top: full height at -z, `lowHeight` at +z.
  void AddWedge(const glm::vec3& baseCentre, const glm::vec3& size, float lowHeight, const glm::vec4& color);
  // Any six-faced solid from 8 corners: bottom -x-z, +x-z, +x+z, -x+z, then the top in the same order.
  void AddHexahedron(const glm::vec3 (&corners)[8], const glm::vec4& color);

  // Round solids along +y. `segments` >= 3.
  void AddFrustum(const glm::vec3& baseCentre, float bottomRadius, float topRadius, float height,
                  int segments, const glm::vec4& color, bool caps = true);
  void AddCylinder(const glm::vec3& centre, float radius, float height, int segments,
                   const glm::vec4& color);  // centre = middle of the axis
  void AddCone(const glm::vec3& baseCentre, float radius, float height, int segments, const glm::vec4& color);
  // Icosphere: detail 0 = 20 faces, 1 = 80, 2 = 320.
  void AddSphere(const glm::vec3& centre, float radius, int detail, const glm::vec4& color);
  // Lumpy icosphere for rocks and puffs: each vertex pushed in or out by up to `roughness` of its
  // radius (shared vertices move together, so the surface stays closed).
  void AddRock(const glm::vec3& centre, const glm::vec3& radii, int detail, float roughness, uint32_t seed,
               const glm::vec4& color);
  // Upper half of a uv sphere standing on its flat side (not closed underneath).
  void AddDome(const glm::vec3& baseCentre, float radius, int rings, int segments, const glm::vec4& color);
  // Ring in the x/z plane around +y.
  void AddTorus(const glm::vec3& centre, float majorRadius, float minorRadius, int majorSegments,
                int minorSegments, const glm::vec4& color);
  // Gem: a square double pyramid, tips at +-halfHeight.
  void AddOctahedron(const glm::vec3& centre, float radius, float halfHeight, const glm::vec4& color);
  // Simple polygon in the x/y plane (either winding, concave allowed) extruded along z, centred on z = 0.
  void AddExtrudedShape(const std::vector<glm::vec2>& outline, float depth, const glm::vec4& color);
  // Prism from a 2D outline in the y/z plane (side profile), extruded along x, centred on x = 0.
  void AddProfileShape(const std::vector<glm::vec2>& profileYZ, float width, const glm::vec4& color);

  size_t TriangleCount() const { return vertices_.size() / 3; }
  bool Empty() const { return vertices_.empty(); }
  eng::MeshPtr Build() const;

  // One shared mesh per key for the whole process; `make` runs only the first time.
  static eng::MeshPtr Cached(const std::string& key, const std::function<eng::MeshPtr()>& make);

  // Ear-clipping triangulation of a simple polygon; returns index triples into `polygon`, wound
  // counter-clockwise. Empty when the polygon is degenerate.
  static std::vector<int> Triangulate(const std::vector<glm::vec2>& polygon);

 private:
  void Emit(glm::vec3 a, glm::vec3 b, glm::vec3 c, const glm::vec4& ca, const glm::vec4& cb,
            const glm::vec4& cc);
  // Triangle in local space turned so that it faces away from `inside`.
  void AddOutward(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& inside,
                  const glm::vec4& color);
  void AddIcosphere(const glm::vec3& centre, const glm::vec3& radii, int detail, float roughness,
                    uint32_t seed, const glm::vec4& color);
  float NextJitter();

  std::string name_;
  std::vector<eng::Vertex> vertices_;
  glm::mat4 transform_{1.0f};
  std::vector<glm::mat4> stack_;
  float jitter_ = 0.0f;
  uint32_t seed_;
};

}  // namespace art
