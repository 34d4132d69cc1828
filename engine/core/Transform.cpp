/*
 * Stores a pose relative to the parent and works out world values on demand by walking up the
 * parent links. Nothing is cached, so a changed parent shows in the next read of its descendants,
 * at a cost that grows with depth. World setters go the other way, through the parent's inverse,
 * and write the local fields. A node's parent_ and its entry in the parent's children_ have to
 * change together.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace eng {

namespace {
// fmod keeps the sign, so -30 becomes 330 by the first correction. A tiny negative plus 360 can
// round to exactly 360, which the second correction turns into 0.
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
}  // namespace

glm::quat EulerToQuat(const glm::vec3& d) {
  const glm::vec3 r = glm::radians(d);
  // Rotations about one axis each, from our own sine and cosine (the same bits in every build).
  const glm::quat qx(math::Cos(r.x * 0.5f), math::Sin(r.x * 0.5f), 0.0f, 0.0f);
  const glm::quat qy(math::Cos(r.y * 0.5f), 0.0f, math::Sin(r.y * 0.5f), 0.0f);
  const glm::quat qz(math::Cos(r.z * 0.5f), 0.0f, 0.0f, math::Sin(r.z * 0.5f));
  return qy * qx * qz;
}

glm::vec3 QuatToEuler(const glm::quat& qIn) {
  const glm::quat q = glm::normalize(qIn);
  const glm::mat3 m = glm::mat3_cast(q);  // m[col][row]
  auto at = [&](int row, int col) { return m[col][row]; };
  // For the Y * X * Z order this entry is -sin(x). Rounding can push it just past 1, outside the
  // range of Asin.
  const float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
  float x = math::Asin(sx), y, z;
  if (std::abs(sx) < 0.99999f) {
    // Both arguments carry the same factor cos(x), which cancels. Since x comes from Asin, (100,
    // 0, 0) reads back as (80, 180, 180), the same rotation.
    y = math::Atan2(at(0, 2), at(2, 2));
    z = math::Atan2(at(1, 0), at(1, 1));
  } else {
    // With x at 90 or -90 degrees cos(x) vanishes, and Y and Z turn about the same axis. Z is
    // fixed at 0 and Y takes the whole turn.
    y = math::Atan2(-at(2, 0), at(0, 0));
    z = 0.0f;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

glm::mat4 Transform::LocalMatrix() const {
  glm::mat4 m = glm::mat4_cast(localRotation);
  // Scaling the columns gives rotation * scale, so scale acts first, along the object's own axes.
  m[0] *= localScale.x;
  m[1] *= localScale.y;
  m[2] *= localScale.z;
  m[3] = glm::vec4(localPosition, 1.0f);
  return m;
}

glm::mat4 Transform::LocalToWorld() const {
  return parent_ ? parent_->LocalToWorld() * LocalMatrix() : LocalMatrix();
}

glm::vec3 Transform::position() const {
  return parent_ ? glm::vec3(parent_->LocalToWorld() * glm::vec4(localPosition, 1.0f)) : localPosition;
}

void Transform::SetPosition(const glm::vec3& world) {
  localPosition = parent_ ? glm::vec3(glm::inverse(parent_->LocalToWorld()) * glm::vec4(world, 1.0f)) : world;
}

glm::quat Transform::rotation() const {
  return parent_ ? parent_->rotation() * localRotation : localRotation;
}

void Transform::SetRotation(const glm::quat& world) {
  localRotation = parent_ ? glm::inverse(parent_->rotation()) * world : world;
}

// A product per axis that leaves rotation out, so it is only approximate below a rotated parent
// with uneven scale.
glm::vec3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale : localScale;
}

void Transform::Translate(const glm::vec3& ownAxes) {
  TranslateWorld(rotation() * ownAxes);
}

void Transform::TranslateWorld(const glm::vec3& world) {
  SetPosition(position() + world);
}

void Transform::Rotate(const glm::vec3& degrees) {
  localRotation = localRotation * EulerToQuat(degrees);
}

void Transform::RotateWorld(const glm::vec3& degrees) {
  const glm::quat r = rotation();
  // With r = parent * local, the new world rotation is r * inverse(r) * turn * r = turn * r, so
  // the parent's rotation need not be fetched.
  localRotation = localRotation * glm::inverse(r) * EulerToQuat(degrees) * r;
}

Transform* Transform::GetChild(int index) const {
  return index >= 0 && index < int(children_.size()) ? children_[size_t(index)] : nullptr;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::find(sib.begin(), sib.end(), this));
  // Clamped after the erase: with three siblings, index 3 becomes 2, which is the end of the
  // remaining two.
  index = std::clamp(index, 0, int(sib.size()));
  sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  SetSiblingIndex(parent_ ? int(parent_->children_.size()) : 0);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

Transform* Transform::Find(const std::string& name) const {
  for (Transform* c : children_) {
    if (c->gameObject()->name == name) return c;
    if (Transform* f = c->Find(name)) return f;
  }
  return nullptr;
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::find(sib.begin(), sib.end(), this));
  parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
  if (newParent == parent_) return;
  // Checked before anything is changed, so a throw leaves the hierarchy as it was.
  for (Transform* p = newParent; p; p = p->parent_)
    if (p == this)
      throw std::logic_error("SetParent: '" + gameObject_->name + "' cannot become its own descendant");
  // The world pose has to be read while the old parent is still linked.
  const glm::vec3 wp = position();
  const glm::quat wr = rotation();
  const glm::vec3 ws = lossyScale();
  DetachFromParent();
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorld) {
    SetPosition(wp);
    SetRotation(wr);
    // Undoes the new parent's scale per axis: world 6 under parent 2 gives local 3. An axis where
    // the parent is 0 gets 0 instead of a division by zero.
    const glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
    localScale =
        glm::vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
  }
  gameObject_->OnParentChanged();
}

}  // namespace eng
