#pragma once
#include "game/art/ModelNode.h"

namespace eng {
class GameObject;
class Transform;
class World;
}  // namespace eng

namespace art {

// Turns a model tree into game objects under `parent` (local poses as given, children in order);
// every node with a mesh gets a MeshRenderer with its palette material. Returns the root object.
eng::GameObject* SpawnModel(eng::World& world, const ModelNode& node, eng::Transform* parent);

}  // namespace art
