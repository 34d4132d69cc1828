#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/WorldMatrixCache.h"
#include "engine/physics/BoxCollider.h"

namespace game {

class Coin;
class GameManager;

// A terrain piece, 20 long, centred on its origin. It moves towards the runner with the world; once it
// has passed behind it hands back what it carries, returns to its pool and has a new piece laid ahead.
// The newest piece gets its row of collectibles on its first update.
class Land : public eng::Component {
 public:
  static constexpr float kLength = 20.0f;    // along z
  static constexpr float kPassedZ = -20.0f;  // local z below which the piece is behind the runner
  static constexpr float kWorldFraction =
      -0.6f;  // piece speed = world speed times this, along its forward axis

  eng::Handle<GameManager> gameManager;  // found by the object name "GameManager"
  bool spawned = false;                  // collectibles already laid on this piece
  std::vector<eng::Handle<eng::BoxCollider>>
      colliders;  // the piece's own colliders, gathered when first active

  // Moves the piece by one frame's step and re-applies the transparency of its see-through parts.
  void Refresh();
  // transform().LocalToWorld(), kept until the piece or its parents move (the collectibles on it ask each frame).
  const glm::mat4& WorldMatrix() { return worldMatrix_.Get(transform()); }

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void Step();
  void Recycle();
  void Gather(eng::Transform& node);
  static void ReapplyTransparency(eng::Transform& node);

  // Scratch lists of the recycling walk, kept to avoid allocating each time a piece passes.
  std::vector<Coin*> gems_, coins_, hearts_;
  std::vector<eng::GameObject*> doomed_;
  eng::WorldMatrixCache worldMatrix_;
  eng::WorldMatrixCache parentMatrix_;  // the parent's, for the step
};

}  // namespace game
