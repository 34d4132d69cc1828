/*
 * Mirrors the ad network's current showing in a panel, frame by frame. Update passes the clock on
 * before it reads the showing, so the panel and texts reflect this frame's time.
 */
#include "game/services/AdOverlay.h"

#include <cmath>
#include <string>

#include "engine/core/World.h"
#include "engine/services/AdNetwork.h"

namespace game {

void AdOverlay::Update() {
  eng::AdNetwork* network = world().GetService<eng::AdNetwork>();
  if (!network) return;
  network->Tick(world().time.unscaledTime);
  const eng::AdNetwork::Showing s = network->showing();
  secondsLeft_ = s.secondsLeft;
  eng::GameObject* p = panel.get();
  // SetActive is called only when the state changes.
  if (p && p->activeSelf() != s.active) p->SetActive(s.active);
  if (!s.active) return;
  const bool watched = s.secondsLeft <= 0.0;
  // Rounding up makes 4.2 seconds read as 5 and keeps 1 on screen until zero.
  if (eng::Text* t = countdown.get())
    t->text =
        watched ? "Reward earned!" : "Reward in " + std::to_string(int(std::ceil(s.secondsLeft))) + " s";
  if (eng::Text* t = closeCaption.get()) t->text = watched ? "CLOSE" : "SKIP";
}

void AdOverlay::Close() {
  if (eng::AdNetwork* network = world().GetService<eng::AdNetwork>()) network->CloseShowing();
}

bool AdOverlay::Shown() const {
  const eng::GameObject* p = panel.get();
  return p && p->activeInHierarchy();
}

}  // namespace game
