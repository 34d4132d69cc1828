/*
 * Reads the runner and the follow camera out of the live world into one ordered JSON object. Both
 * objects are looked up again on each call and read through const pointers, so nothing is kept
 * between calls. The form name comes from comparing the current shape with the runner's handles to
 * its forms.
 */
#include "game/runner/RunnerSnapshot.h"

#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "game/runner/Body.h"
#include "game/runner/Car.h"
#include "game/runner/FollowCamera.h"
#include "game/runner/Norrik.h"
#include "game/runner/Plane.h"
#include "game/runner/Tank.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {

const char* FormName(const Norrik& n) {
  const Shape* s = n.currentShape.get();
  // Tested first, because an empty current shape would otherwise equal an empty car handle and be
  // reported as car.
  if (!s) return "body";
  if (s == static_cast<const Shape*>(n.car.get())) return "car";
  if (s == static_cast<const Shape*>(n.plane.get())) return "plane";
  if (s == static_cast<const Shape*>(n.tank.get())) return "tank";
  return "body";
}

}  // namespace

nlohmann::ordered_json RunnerSnapshot(eng::World& world) {
  nlohmann::ordered_json out;
  // Both keys are set before the lookups, so they exist in this order even when an object is not
  // found.
  out["runner"] = nullptr;
  out["camera"] = nullptr;
  if (const Norrik* n = world.FindObjectOfType<Norrik>(true)) {
    const glm::vec3 p = n->transform().localPosition;
    nlohmann::ordered_json r;
    r["dead"] = n->dead;
    r["runStarted"] = n->runStarted;
    r["line"] = n->currentLine;
    r["form"] = FormName(*n);
    r["x"] = p.x;
    r["y"] = p.y;
    r["runMetric"] = n->runMetric;
    r["bestMetric"] = n->bestMetric;
    r["grounded"] = n->grounded;
    r["power"] = n->PowerFraction();
    r["jumping"] = n->jumpWatch.running();
    r["sliding"] = n->slideWatch.running();
    // The width the heads-up power bar is drawn at (300 full, 0 empty).
    float bar = 0.0f;
    // A missing link on the way from the interface manager to the rectangle leaves the width at 0.
    if (const UIManager* ui = n->uiManager.get())
      if (const eng::Image* level = ui->powerLevel.get())
        if (const auto* rect = level->gameObject()->GetComponent<eng::RectTransform>()) bar = rect->size.x;
    r["powerBar"] = bar;
    out["runner"] = std::move(r);
  }
  if (const FollowCamera* cam = world.FindObjectOfType<FollowCamera>(true)) {
    nlohmann::ordered_json c;
    c["offset"] = {cam->offset.x, cam->offset.y, cam->offset.z};
    c["followRate"] = cam->followRate;
    const glm::vec3 p = cam->transform().position();
    c["position"] = {p.x, p.y, p.z};
    out["camera"] = std::move(c);
  }
  return out;
}

}  // namespace game
