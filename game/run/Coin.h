#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/physics/BoxCollider.h"

namespace game {

class Land;
class PoolingManager;

// A collectible (gem, coin or heart): spins its "Mundo" child, switches its trigger on once it is
// near the runner, grows or shrinks while it waits high in the air, and flies away once collected.
class Coin : public eng::Component {
 public:
  static constexpr float kSpinSpeed = -144.0f;   // degrees per second about the vertical axis
  static constexpr float kColliderDepth = 5.0f;  // collider switches on below this world z
  static constexpr float kHighRow = 3.5f;        // local height of the row laid for vehicle forms

  bool destroyed = false;                            // collected; the fly-away runs
  glm::vec3 start{0.0f};                             // local start of the fly-away
  glm::vec3 destination{0.0f};                       // local end of the fly-away
  float passedTime = 0.0f;                           // seconds since collection
  glm::vec3 startingScale{0.0f}, targetScale{0.0f};  // ends of the grow animation
  float animStartTime = 0.0f;                        // game time at which the grow animation began
  eng::Handle<PoolingManager> poolingManager;
  eng::Handle<eng::BoxCollider> boxCollider;

  // Both scale ends become the current scale (after placement).
  void Restart();
  // Grows or shrinks from the current scale towards `scale`, starting now.
  void UpdateTargetScale(const glm::vec3& scale);
  // Pickup: sound, then the fly-away.
  void Collect();

  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  float WorldZ();  // transform().position().z
  eng::Handle<eng::GameObject> mundo_;
  // The piece the collectible rides on, found again only when it is moved to another parent.
  eng::Handle<eng::GameObject> pieceParent_;
  eng::Handle<Land> piece_;
};

}  // namespace game
