#pragma once
#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace eng {

// Draws a mesh with one material at its object's world transform.
class MeshRenderer : public Component {
 public:
  MeshPtr mesh;
  MaterialPtr material;   // shared by name unless a part was given its own instance
  int materialSlots = 1;  // slots of a mesh made of several parts, each holding `material`
};

}  // namespace eng
