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

uint64_t Mesh::NextId() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

}  // namespace eng
