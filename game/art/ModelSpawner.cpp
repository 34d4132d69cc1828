/*
 * Walks a ModelNode tree depth first, creating one game object per node and copying its local
 * pose, so the finished objects mirror the tree.
 */
#include "game/art/ModelSpawner.h"

#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "game/art/Palette.h"

namespace art {

eng::GameObject* SpawnModel(eng::World& world, const ModelNode& node, eng::Transform* parent) {
  eng::GameObject* o = world.CreateObject(node.name, parent);
  o->transform.localPosition = node.position;
  o->transform.SetLocalEulerAngles(node.rotation);
  o->transform.localScale = node.scale;
  if (node.mesh) {
    auto* r = o->AddComponent<eng::MeshRenderer>();
    r->mesh = node.mesh;
    r->material = PaletteMaterial(node.material);
  }
  // Creation follows the list order, on which lookups by child index depend.
  for (const ModelNode& child : node.children) SpawnModel(world, child, &o->transform);
  return o;
}

}  // namespace art
