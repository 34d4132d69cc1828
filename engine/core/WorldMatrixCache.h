#pragma once
#include <array>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Transform.h"

namespace eng {

// One transform's world matrix, exactly as Transform::LocalToWorld computes it, kept while the local
// position, rotation and scale of the transform and of each of its parents stay as they were. A track piece
// holds one for the collectibles it carries, which each ask for it every frame, and the physics step one
// for each body's parent, to move the body in world space. The parent's world matrix
// is kept beside it, so a piece that moved under parents that did not (the track each step) costs one
// product, the last of those LocalToWorld makes.
class WorldMatrixCache {
 public:
  const glm::mat4& Get(const Transform& t);
  // Get(t) with glm::inverse of it and t.rotation(), each worked out once for each matrix kept, for one
  // check of the chain.
  struct Kept {
    const glm::mat4& matrix;
    const glm::mat4& inverse;
    const glm::quat& rotation;
  };
  Kept All(const Transform& t);

 private:
  struct Link {
    const Transform* transform;
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
  };
  static constexpr int kMaxDepth = 8;  // deeper chains are worked out every time

  bool Holds(const Transform& t) const;  // the kept matrix is t's
  // Links from `first` on are as kept, starting with transform n (t's parent for first 1).
  bool LinksHold(const Transform* n, int first) const;

  std::array<Link, kMaxDepth> chain_{};
  int depth_ = 0;  // links kept; 0 before the first matrix
  glm::mat4 matrix_{1.0f};
  glm::mat4 parentMatrix_{1.0f};  // LocalToWorld of the kept parent, while depth_ is 2 or more
  glm::mat4 inverse_{1.0f};
  glm::quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  bool hasInverse_ = false, hasRotation_ = false;  // they belong to matrix_
};

}  // namespace eng
