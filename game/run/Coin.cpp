#include "game/run/Coin.h"

#include <algorithm>
#include <limits>

#include "engine/core/World.h"
#include "game/run/GameManager.h"
#include "game/run/Land.h"
#include "game/run/PoolingManager.h"
#include "game/runner/Norrik.h"

namespace game {

namespace {
float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}

// One frame's spin, the same for every collectible: worked out once for each frame time.
const glm::quat& SpinFor(float dt) {
  thread_local float lastDt = std::numeric_limits<float>::quiet_NaN();  // unequal to every frame time
  thread_local glm::quat spin = eng::EulerToQuat({0.0f, 0.0f, 0.0f});
  if (dt != lastDt) {
    lastDt = dt;
    spin = eng::EulerToQuat({0.0f, Coin::kSpinSpeed * dt, 0.0f});
  }
  return spin;
}
}  // namespace

void Coin::Awake() {
  startingScale = transform().localScale;
  targetScale = transform().localScale;
  if (eng::GameObject* pool = world().Find("PoolingManager"))
    poolingManager = pool->GetComponent<PoolingManager>();
  boxCollider = GetComponent<eng::BoxCollider>();
  if (eng::Transform* m = transform().Find("Mundo")) mundo_ = m->gameObject();
}

void Coin::Restart() {
  startingScale = transform().localScale;
  targetScale = transform().localScale;
}

void Coin::UpdateTargetScale(const glm::vec3& scale) {
  startingScale = transform().localScale;
  targetScale = scale;
  animStartTime = world().time.time;
}

void Coin::Collect() {
  // Gems are made once per launch and outlive the pool that first found them.
  if (!poolingManager)
    if (eng::GameObject* pool = world().Find("PoolingManager"))
      poolingManager = pool->GetComponent<PoolingManager>();
  if (PoolingManager* pool = poolingManager.get()) pool->MakeSound();
  const glm::vec3 p = transform().localPosition;
  start = p;
  if (p.y > kHighRow)
    destination = {p.x * 1.5f, p.y + 15.0f, p.z + 25.0f};
  else
    destination = {p.x * 2.2f, p.y + 10.0f,
                   p.z + GameManager::shared(world()).speed / RunnerConstants::BaseSpeed * 10.0f};
  destroyed = true;
}

void Coin::Update() {
  const float dt = world().time.deltaTime;
  // As Rotate about the own y axis, with the turn shared by every collectible this frame. Only the model
  // turns (the trigger sits on the collectible itself), so an unseen world leaves it.
  if (eng::GameObject* m = world().unseen ? nullptr : mundo_.get())
    m->transform.localRotation = m->transform.localRotation * SpinFor(dt);
  if (eng::BoxCollider* box = boxCollider.get())
    if (!box->enabled() && WorldZ() < kColliderDepth) box->SetEnabled(true);
  eng::Transform& t = transform();
  if (destroyed) {
    passedTime += dt;
    t.localPosition = glm::mix(start, destination, Clamp01(passedTime * 1.2f));
    t.localScale = glm::vec3(glm::mix(0.5f, 0.0f, Clamp01(passedTime)));
  } else if (t.localPosition.y > kHighRow) {
    const float rate = std::max(2.0f, GameManager::shared(world()).speed / RunnerConstants::BaseSpeed * 2.0f);
    t.localScale = glm::mix(startingScale, targetScale, Clamp01((world().time.time - animStartTime) * rate));
  }
}

float Coin::WorldZ() {
  eng::Transform& t = transform();
  eng::GameObject* parent = t.parent() ? t.parent()->gameObject() : nullptr;
  if (pieceParent_.get() != parent) {
    pieceParent_ = parent;
    piece_ = parent ? parent->GetComponent<Land>() : nullptr;
  }
  Land* piece = piece_.get();
  if (!piece) return t.position().z;
  // As Transform::position, with the piece's world matrix shared by everything it carries: the z row alone,
  // summed as the whole product sums it (the same bits).
  const glm::mat4& m = piece->WorldMatrix();
  const glm::vec3& p = t.localPosition;
  return (m[0].z * p.x + m[1].z * p.y) + (m[2].z * p.z + m[3].z * 1.0f);
}

void Coin::OnDisable() {
  if (eng::BoxCollider* box = boxCollider.get()) box->SetEnabled(false);
}

}  // namespace game
