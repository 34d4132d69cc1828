#include "game/effects/FallOver.h"

#include <algorithm>

#include "engine/core/World.h"
#include "game/art/AnimatorParams.h"

namespace game {

void FallOver::Awake() {
  if (!animator) animator = GetComponent<eng::Animator>();
}

void FallOver::Update() {
  eng::Animator* a = animator.get();
  eng::GameObject* m = model.get();
  if (!a || !m) return;
  if (elapsed_ < 0.0f) {
    // The runner enables the animator when it strikes; until then there is nothing to read.
    if (!a->enabled()) return;
    if (a->ConsumeTrigger(params::frontFall))
      target_ = {kAngle, 0.0f, 0.0f};
    else if (a->ConsumeTrigger(params::leftFall))
      target_ = {0.0f, 0.0f, -kAngle};
    else if (a->ConsumeTrigger(params::rightFall))
      target_ = {0.0f, 0.0f, kAngle};
    else
      return;
    elapsed_ = 0.0f;
  }
  if (elapsed_ >= kDuration) return;
  elapsed_ = std::min(elapsed_ + world().time.deltaTime, kDuration);
  const float t = elapsed_ / kDuration;
  m->transform.SetLocalEulerAngles(target_ * (t * t));  // speeds up as it goes, like a real topple
}

}  // namespace game
