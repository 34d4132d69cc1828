#include "game/run/Coin.h"

#include <algorithm>

#include "engine/core/World.h"
#include "game/run/GameManager.h"
#include "game/run/PoolingManager.h"
#include "game/runner/Norrik.h"

namespace game {

namespace {
float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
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
    destination = {p.x * 2.2f, p.y + 10.0f, p.z + GameManager::speed / RunnerConstants::BaseSpeed * 10.0f};
  destroyed = true;
}

void Coin::Update() {
  const float dt = world().time.deltaTime;
  if (eng::GameObject* m = mundo_.get()) m->transform.Rotate({0.0f, kSpinSpeed * dt, 0.0f});
  if (eng::BoxCollider* box = boxCollider.get())
    if (!box->enabled() && transform().position().z < kColliderDepth) box->SetEnabled(true);
  eng::Transform& t = transform();
  if (destroyed) {
    passedTime += dt;
    t.localPosition = glm::mix(start, destination, Clamp01(passedTime * 1.2f));
    t.localScale = glm::vec3(glm::mix(0.5f, 0.0f, Clamp01(passedTime)));
  } else if (t.localPosition.y > kHighRow) {
    const float rate = std::max(2.0f, GameManager::speed / RunnerConstants::BaseSpeed * 2.0f);
    t.localScale = glm::mix(startingScale, targetScale, Clamp01((world().time.time - animStartTime) * rate));
  }
}

void Coin::OnDisable() {
  if (eng::BoxCollider* box = boxCollider.get()) box->SetEnabled(false);
}

}  // namespace game
