/*
 * Gathers the ad state for the snapshot from the manager, its button and the overlay, changing
 * nothing in them.
 */
#include "game/services/AdsSnapshot.h"

#include "engine/core/World.h"
#include "engine/ui/Widgets.h"
#include "game/services/AdManager.h"
#include "game/services/AdOverlay.h"

namespace game {

nlohmann::ordered_json AdsSnapshot(eng::World& world) {
  nlohmann::ordered_json j;
  const AdManager* m = world.FindObjectOfType<AdManager>(true);
  if (!m) {
    // Both keys are written even without a manager, so readers can rely on them.
    j["ad"] = nullptr;
    j["adContinues"] = 0;
    return j;
  }
  nlohmann::ordered_json ad;
  ad["state"] = m->state();
  ad["ready"] = m->RewardedAdReady();
  const eng::GameObject* button = m->watchAd.get();
  const auto* b = button ? button->GetComponent<eng::Button>() : nullptr;
  // A missing button object or component counts as not interactable.
  ad["buttonInteractable"] = b && b->interactable;
  const AdOverlay* overlay = world.FindObjectOfType<AdOverlay>(true);
  ad["overlay"] = overlay && overlay->Shown();
  // A hidden overlay may still hold an old count, hence 0.
  ad["secondsLeft"] = overlay && overlay->Shown() ? overlay->SecondsLeft() : 0.0;
  j["ad"] = ad;
  j["adContinues"] = m->adContinues;
  return j;
}

}  // namespace game
