#pragma once
#include <functional>
#include <memory>
#include <string>

namespace eng {

class GameObject;
class Transform;
class World;

// A template: a named builder that makes a fresh copy of an object tree under `parent`.
// World::Instantiate runs it inside a build scope, so Awake/OnEnable see the finished tree.
struct Prefab {
  std::string name;
  std::function<GameObject*(World&, Transform* parent)> build;
};

using PrefabPtr = std::shared_ptr<const Prefab>;

inline PrefabPtr MakePrefab(std::string name, std::function<GameObject*(World&, Transform*)> build) {
  return std::make_shared<const Prefab>(Prefab{std::move(name), std::move(build)});
}

}  // namespace eng
