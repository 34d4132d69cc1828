#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct Vertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::vec4 color{1.0f};  // multiplied with the material colour; lets one mesh carry several tints
  glm::vec2 uv{0.0f};
};

// Triangle list in object space. The renderer uploads it once, keyed by `id`.
struct Mesh {
  std::string name;
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  uint64_t id = NextId();
  glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};  // filled by ComputeBounds

  void ComputeBounds();
  // Adds `part`'s triangles placed by `placement` (positions moved, normals turned with it), so several
  // meshes that never move apart draw as one.
  void Append(const Mesh& part, const glm::mat4& placement);
  static uint64_t NextId();
};

struct Material {
  std::string name;
  glm::vec4 color{1.0f};  // linear RGBA; alpha < 1 only matters when transparent
  std::string texture;    // optional picture name under assets/, empty for none
  bool transparent = false;
  bool unlit = false;        // water glints, glows: no lighting, still fogged
  bool doubleSided = false;  // drawn from both sides even where back faces are culled (glass, water)
};

using MeshPtr = std::shared_ptr<const Mesh>;
using MaterialPtr = std::shared_ptr<Material>;

}  // namespace eng
