#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Mesh.h"

namespace art {

// One object of a model as plain data; the scene builders turn a tree of these into game objects.
struct ModelNode {
  std::string name;          // object name in the scene
  eng::MeshPtr mesh;         // may be null (a pure pivot/group node)
  std::string material;      // palette name, empty when no mesh
  glm::vec3 position{0.0f};  // local, parent space
  glm::vec3 rotation{0.0f};  // local Euler degrees (applied Z, then X, then Y)
  glm::vec3 scale{1.0f};
  std::vector<ModelNode> children;  // ORDER MATTERS: the game reads "child index N"
};

inline ModelNode MakeNode(std::string name, eng::MeshPtr mesh = nullptr, std::string material = {},
                          glm::vec3 position = glm::vec3(0.0f), glm::vec3 rotation = glm::vec3(0.0f),
                          glm::vec3 scale = glm::vec3(1.0f)) {
  ModelNode n;
  n.name = std::move(name);
  n.mesh = std::move(mesh);
  n.material = std::move(material);
  n.position = position;
  n.rotation = rotation;
  n.scale = scale;
  return n;
}

// Depth first, the node itself first.
inline void ForEachNode(const ModelNode& node, const std::function<void(const ModelNode&)>& visit) {
  visit(node);
  for (const auto& child : node.children) ForEachNode(child, visit);
}

// First node of that exact name, depth first (the node itself included); null when none.
inline const ModelNode* FindNode(const ModelNode& node, std::string_view name) {
  if (node.name == name) return &node;
  for (const auto& child : node.children)
    if (const ModelNode* found = FindNode(child, name)) return found;
  return nullptr;
}

inline const ModelNode* FindChild(const ModelNode& node, std::string_view name) {
  for (const auto& child : node.children)
    if (child.name == name) return &child;
  return nullptr;
}

// Triangles of every mesh in the tree (a shared mesh counts each time it is used).
inline size_t CountTriangles(const ModelNode& node) {
  size_t n = 0;
  ForEachNode(node, [&](const ModelNode& m) {
    if (m.mesh) n += m.mesh->indices.size() / 3;
  });
  return n;
}

inline size_t CountMeshNodes(const ModelNode& node) {
  size_t n = 0;
  ForEachNode(node, [&](const ModelNode& m) { n += m.mesh ? 1 : 0; });
  return n;
}

}  // namespace art
