#include "engine/core/WorldMatrixCache.h"

#include <cstring>

namespace eng {

namespace {
// Bit for bit, so a change to -0 or NaN counts as a change.
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

bool WorldMatrixCache::LinksHold(const Transform* n, int first) const {
  int d = first;
  for (; n; n = n->parent(), ++d) {
    if (d >= depth_) return false;
    const Link& link = chain_[size_t(d)];
    if (link.transform != n || !SameBits(link.position, n->localPosition) ||
        !SameBits(link.rotation, n->localRotation) || !SameBits(link.scale, n->localScale))
      return false;
  }
  return d == depth_;
}

bool WorldMatrixCache::Holds(const Transform& t) const {
  return LinksHold(&t, 0);
}

const glm::mat4& WorldMatrixCache::Get(const Transform& t) {
  if (Holds(t)) return matrix_;
  hasInverse_ = hasRotation_ = false;
  const Transform* parent = t.parent();
  if (parent && depth_ >= 2 && chain_[0].transform == &t && LinksHold(parent, 1)) {
    // Only t moved: the kept parent matrix is what parent->LocalToWorld() gives, so this is its product.
    matrix_ = parentMatrix_ * t.LocalMatrix();
    chain_[0] = {&t, t.localPosition, t.localRotation, t.localScale};
    return matrix_;
  }
  // As LocalToWorld, keeping the parent's matrix on the way.
  if (parent) {
    parentMatrix_ = parent->LocalToWorld();
    matrix_ = parentMatrix_ * t.LocalMatrix();
  } else {
    matrix_ = t.LocalMatrix();
  }
  depth_ = 0;
  for (const Transform* n = &t; n; n = n->parent()) {
    if (depth_ == kMaxDepth) {  // too deep to keep: worked out again next time
      depth_ = 0;
      break;
    }
    chain_[size_t(depth_++)] = {n, n->localPosition, n->localRotation, n->localScale};
  }
  return matrix_;
}

WorldMatrixCache::Kept WorldMatrixCache::All(const Transform& t) {
  Get(t);
  if (!hasInverse_) {
    inverse_ = glm::inverse(matrix_);
    hasInverse_ = true;
  }
  if (!hasRotation_) {
    rotation_ = t.rotation();
    hasRotation_ = true;
  }
  return {matrix_, inverse_, rotation_};
}

}  // namespace eng
