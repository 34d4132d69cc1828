#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

namespace eng {

class GameObject;

// Euler angles are degrees, applied about Z, then X, then Y; read back in [0, 360).
glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& q);

// Position, rotation and scale of an object relative to its parent, and the ordered child list.
class Transform {
 public:
  explicit Transform(GameObject* owner) : gameObject_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject* gameObject() const { return gameObject_; }

  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale{1.0f};

  glm::vec3 localEulerAngles() const { return QuatToEuler(localRotation); }
  void SetLocalEulerAngles(const glm::vec3& degrees) { localRotation = EulerToQuat(degrees); }

  // World space, through the parents.
  glm::vec3 position() const;
  void SetPosition(const glm::vec3& world);
  glm::quat rotation() const;
  void SetRotation(const glm::quat& world);
  glm::vec3 eulerAngles() const { return QuatToEuler(rotation()); }
  void SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }
  glm::vec3 lossyScale() const;
  glm::mat4 LocalMatrix() const;
  glm::mat4 LocalToWorld() const;

  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

  // Moves along the object's own axes (world distance, scale ignored).
  void Translate(const glm::vec3& ownAxes);
  void TranslateWorld(const glm::vec3& world);
  // Turns about the object's own axes by Euler degrees.
  void Rotate(const glm::vec3& degrees);
  // Turns about the world axes by Euler degrees.
  void RotateWorld(const glm::vec3& degrees);

  // Hierarchy. SetParent keeps the world pose unless keepWorld is false.
  Transform* parent() const { return parent_; }
  void SetParent(Transform* newParent, bool keepWorld = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return int(children_.size()); }
  Transform* GetChild(int index) const;  // null when out of range
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  Transform* root();
  // Depth-first search of descendants by exact name.
  Transform* Find(const std::string& name) const;

 private:
  friend class GameObject;
  friend class World;
  void DetachFromParent();
  GameObject* gameObject_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace eng
