/*
 * Cuts draw calls by baking many still meshes into one per material. It first walks the parts and
 * sorts their enabled renderers into groups, then gives the root one new renderer per group of two
 * or more and switches the old ones off. Merged meshes are shared between roots through a cache of
 * weak pointers.
 */
#include "game/art/StaticMerge.h"

#include <cstring>
#include <glm/gtc/matrix_inverse.hpp>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"

namespace art {

namespace {

struct Group {
  eng::MaterialPtr material;
  std::vector<eng::MeshRenderer*> renderers;
  std::vector<glm::mat4> placements;  // in the root's space
  std::string key;                    // the parts' meshes and placements, which make the merged mesh
};

void Collect(eng::GameObject& o, const glm::mat4& rootFromWorld, std::vector<Group>& groups) {
  std::vector<eng::MeshRenderer*> renderers;
  o.GetComponents(renderers);
  for (eng::MeshRenderer* r : renderers) {
    if (!r->enabled() || !r->mesh || !r->material) continue;
    Group* g = nullptr;
    // Groups go by material pointer, not name, so a copied material gets a group of its own.
    for (Group& candidate : groups)
      if (candidate.material == r->material) g = &candidate;
    if (!g) g = &groups.emplace_back(Group{r->material, {}, {}, {}});
    const glm::mat4 placement = rootFromWorld * o.transform.LocalToWorld();
    g->renderers.push_back(r);
    g->placements.push_back(placement);
    // The key holds each mesh id and the raw bytes of its placement matrix, in walking order. A
    // match therefore needs bit-identical placements. The material is left out, so differently
    // coloured roots can share one merged mesh.
    g->key += std::to_string(r->mesh->id) + ':';
    g->key.append(reinterpret_cast<const char*>(&placement), sizeof(placement));
  }
  for (eng::Transform* child : o.transform.children()) Collect(*child->gameObject(), rootFromWorld, groups);
}

// Merged meshes by what they are made of, kept while a root draws them.
eng::MeshPtr MergedMesh(const Group& g) {
  static std::mutex mutex;
  static std::unordered_map<std::string, std::weak_ptr<const eng::Mesh>> made;
  std::lock_guard<std::mutex> lock(mutex);
  // A weak pointer keeps no mesh alive; lock() fails once the last root using it is gone, and the
  // mesh is rebuilt.
  if (auto it = made.find(g.key); it != made.end())
    if (eng::MeshPtr mesh = it->second.lock()) return mesh;
  auto mesh = std::make_shared<eng::Mesh>();
  mesh->name = "Merged." + g.material->name;
  for (size_t i = 0; i < g.renderers.size(); ++i) {
    mesh->Append(*g.renderers[i]->mesh, g.placements[i]);
    mesh->name += "." + g.renderers[i]->mesh->name;
  }
  mesh->ComputeBounds();
  // Sweeps out the entries of dead meshes whenever a new one is made, so the map does not keep
  // growing.
  for (auto it = made.begin(); it != made.end();) it = it->second.expired() ? made.erase(it) : std::next(it);
  made[g.key] = mesh;
  return mesh;
}

}  // namespace

void MergeStaticParts(eng::GameObject& root, const std::vector<eng::GameObject*>& parts) {
  const glm::mat4 rootFromWorld = glm::inverse(root.transform.LocalToWorld());
  std::vector<Group> groups;
  // Everything is collected before any renderer is added or switched off. Parts must therefore not
  // contain one another, or the shared renderers would be gathered twice.
  for (eng::GameObject* part : parts)
    if (part) Collect(*part, rootFromWorld, groups);
  for (const Group& g : groups) {
    if (g.renderers.size() < 2) continue;  // one mesh is one draw already
    auto* merged = root.AddComponent<eng::MeshRenderer>();
    merged->mesh = MergedMesh(g);
    merged->material = g.material;
    for (eng::MeshRenderer* r : g.renderers) r->SetEnabled(false);
  }
}

}  // namespace art
