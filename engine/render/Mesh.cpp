/*
 * Computes mesh bounds, merges meshes and hands out mesh ids; Append leaves the bounds alone, so
 * ComputeBounds has to run after it.
 */
#include "engine/render/Mesh.h"

#include <atomic>

namespace eng {

void Mesh::ComputeBounds() {
  if (vertices.empty()) {
    boundsMin = boundsMax = glm::vec3(0.0f);
    return;
  }
  boundsMin = boundsMax = vertices.front().position;
  for (const auto& v : vertices) {
    boundsMin = glm::min(boundsMin, v.position);
    boundsMax = glm::max(boundsMax, v.position);
  }
}

void Mesh::Append(const Mesh& part, const glm::mat4& placement) {
  // The inverse transpose keeps normals perpendicular to their surfaces under uneven scaling.
  const glm::mat3 turn = glm::transpose(glm::inverse(glm::mat3(placement)));
  // Taken before the vertices grow: with 4 present, the part's index 2 becomes 6.
  const uint32_t base = uint32_t(vertices.size());
  vertices.reserve(vertices.size() + part.vertices.size());
  for (Vertex v : part.vertices) {
    v.position = glm::vec3(placement * glm::vec4(v.position, 1.0f));
    const glm::vec3 n = turn * v.normal;
    if (glm::dot(n, n) > 0.0f) v.normal = glm::normalize(n);
    vertices.push_back(v);
  }
  indices.reserve(indices.size() + part.indices.size());
  for (uint32_t i : part.indices) indices.push_back(base + i);
}

uint64_t Mesh::NextId() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

}  // namespace eng
