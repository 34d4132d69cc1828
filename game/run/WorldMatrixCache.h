#pragma once
#include <array>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Transform.h"

namespace game {

// One transform's world matrix, exactly as Transform::LocalToWorld computes it, kept while the local
// position, rotation and scale of the transform and of each of its parents stay as they were. A track piece
// holds one for the collectibles it carries, which each ask for it every frame.
class WorldMatrixCache {
 public:
  const glm::mat4& Get(const eng::Transform& t);
  // glm::inverse of Get(t), worked out once for each matrix kept.
  const glm::mat4& Inverse(const eng::Transform& t);

 private:
  struct Link {
    const eng::Transform* transform;
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
  };
  static constexpr int kMaxDepth = 8;  // deeper chains are worked out every time

  bool Holds(const eng::Transform& t) const;  // the kept matrix is t's

  std::array<Link, kMaxDepth> chain_{};
  int depth_ = 0;  // links kept; 0 before the first matrix
  glm::mat4 matrix_{1.0f};
  glm::mat4 inverse_{1.0f};
  bool hasInverse_ = false;  // inverse_ belongs to matrix_
};

}  // namespace game
