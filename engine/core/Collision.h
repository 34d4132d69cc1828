#pragma once
#include <glm/glm.hpp>

namespace eng {

class GameObject;
class Component;

// What a contact hook receives about the other party.
struct Collision {
  GameObject* gameObject = nullptr;    // the other object
  Component* collider = nullptr;       // the other object's collider
  glm::vec3 normal{0.0f, 1.0f, 0.0f};  // from the other object towards this one
};

}  // namespace eng
