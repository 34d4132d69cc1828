#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/Snapshot.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/UiTree.h"
#include "game/run/GameManager.h"
#include "game/runner/Body.h"
#include "game/runner/Car.h"
#include "game/runner/Norrik.h"
#include "game/runner/Plane.h"
#include "game/runner/Tank.h"
#include "game/ui/UIManager.h"

namespace app {

namespace {
// How the bot sees: the runner's box and the ground height, as drawn on screen.
constexpr float kGroundTop = 0.45f;
constexpr float kHalfWidth = 0.32f;
constexpr float kJumpableTop = kGroundTop + 0.85f;      // a jump clears what is lower than this
constexpr float kSlideableBottom = kGroundTop + 0.95f;  // a slide passes under what starts above this
constexpr float kLookahead = 1.0f;                      // seconds of track ahead that matter
constexpr float kLaneCooldown = 0.1f;                   // real seconds between lane commands
constexpr float kTapCooldown = 0.6f;

const char* FormName(int form) {
  static const char* const names[] = {"body", "car", "plane", "tank"};
  return names[form];
}

}  // namespace

Autoplay::Form Autoplay::FormOf(const game::Norrik& n) {
  const game::Shape* s = n.currentShape.get();
  if (s && s == n.car.get()) return Form::Car;
  if (s && s == n.plane.get()) return Form::Plane;
  if (s && s == n.tank.get()) return Form::Tank;
  return Form::Body;
}

void Autoplay::Gather() {
  obstacles_.clear();
  ground_.clear();
  // The solid ground and obstacle colliders, in the world's object order, found again only when the physics
  // world's set of solid colliders changed (a piece laid or recycled), not every frame nor when a
  // collectible switches on or off.
  const uint64_t version = engine_.physics().solidColliderSetVersion();
  if (version != gatheredVersion_) {
    gatheredVersion_ = version;
    tracked_.clear();
    engine_.world().FindObjectsOfType(colliders_);
    for (eng::BoxCollider* c : colliders_) {
      if (!c->isActiveAndEnabled() || c->isTrigger) continue;
      const eng::GameObject* o = c->gameObject();
      const bool ground = o->CompareTag("ground"), obstacle = o->CompareTag("obstacle");
      if (ground || obstacle) tracked_.push_back({c, ground});
    }
  }
  for (const Tracked& t : tracked_) {
    Box b{{}, {}, t.collider->gameObject()};
    t.collider->WorldBounds(b.min, b.max);
    if (b.max.z < -2.0f || b.min.z > 60.0f) continue;
    (t.ground ? ground_ : obstacles_).push_back(b);
  }
}

void Autoplay::GroundOfColumn(float x) const {
  column_.clear();
  for (const Box& g : ground_)
    if (x + kHalfWidth * 0.5f > g.min.x && x - kHalfWidth * 0.5f < g.max.x && g.max.y > kGroundTop - 0.3f &&
        g.max.y < kGroundTop + 0.3f)
      column_.push_back({g.min.z, g.max.z});
}

bool Autoplay::GroundUnder(float z) const {
  for (const Span& g : column_)
    if (z >= g.zMin && z <= g.zMax) return true;
  return false;
}

float Autoplay::ClearAhead(int column, float fromZ, float toZ, const game::Norrik&, Hazard* first) const {
  const float x = 1.2f * float(column);
  float nearest = toZ;
  Hazard found{toZ, toZ, 0, 0, true, ""};
  for (const Box& b : obstacles_) {
    if (b.max.x <= x - kHalfWidth || b.min.x >= x + kHalfWidth) continue;
    if (b.max.z < fromZ || b.min.z > nearest) continue;
    if (b.max.y < kGroundTop - 0.05f) continue;  // below the surface: only matters where there is no ground
    if (b.min.z < nearest || (b.min.z <= found.zMin)) {
      nearest = std::max(fromZ, b.min.z);
      found = Hazard{b.min.z, b.max.z, b.min.y, b.max.y, true, b.object->name};
    }
  }
  // A hole in the ground is a hazard too (water beside a bridge).
  GroundOfColumn(x);
  for (float z = std::max(fromZ, 0.0f); z < nearest; z += 0.5f)
    if (!GroundUnder(z)) {
      float end = z;
      while (end < z + 30.0f && !GroundUnder(end)) end += 0.5f;
      nearest = z;
      found = Hazard{z, end, -10.0f, kGroundTop - 0.1f, true, "hole"};
      break;
    }
  if (first) *first = found;
  return nearest;
}

void Autoplay::PressKey(const char* key) {
  eng::InputEvent e;
  e.kind = eng::InputEvent::Kind::KeyDown;
  e.key = key;
  engine_.QueueInput(e);
  e.kind = eng::InputEvent::Kind::KeyUp;
  engine_.QueueInput(e);
}

// The key the player has bound to the move, as a person who changed the keys would press it.
void Autoplay::PressMove(game::RunnerKey move) {
  PressKey(game::Access::BoundKeyName(engine_.world(), move).c_str());
}

bool Autoplay::TapButton(const std::string& objectName) {
  eng::World& w = engine_.world();
  for (eng::Button* b : w.FindObjectsOfType<eng::Button>()) {
    if (b->gameObject()->name != objectName || !b->isActiveAndEnabled() || !b->interactable) continue;
    eng::Rect r;
    if (!eng::ResolveRect(b->gameObject(), engine_.events().screenSize(), r)) continue;
    const glm::vec2 p = engine_.events().ToScreen(r.center());
    eng::InputEvent e;
    e.pointerId = 0;
    e.x = p.x;
    e.y = p.y;
    e.kind = eng::InputEvent::Kind::PointerDown;
    engine_.QueueInput(e);
    e.kind = eng::InputEvent::Kind::PointerUp;
    engine_.QueueInput(e);
    menuCooldown_ = kTapCooldown;
    return true;
  }
  return false;
}

void Autoplay::HandleMenus() {
  if (menuCooldown_ > 0) return;
  eng::World& w = engine_.world();
  if (!ui_) {
    eng::GameObject* o = w.Find("UI");
    ui_ = o ? o->GetComponent<game::UIManager>() : nullptr;
  }
  const std::string_view panel = ActivePanel(w, ui_.get());
  if (panel == "menu") {
    if (TapButton("AcceptTermsButton")) return;  // a first launch's terms popup covers the menu
    TapButton("PlayButton");
  } else if (panel == "pause") {
    TapButton("ResumeButton");
  } else if (panel == "death") {
    if (w.prefs().GetInt("heart", 0) > 0 && TapButton("HeartButton")) {
      ++heartsUsed_;
      return;
    }
    TapButton("PlayAgainButton");
  }
}

void Autoplay::Observe(game::Norrik& n) {
  if (n.runStarted && !wasStarted_) ++runs_;
  if (n.runStarted && n.dead && !wasDead_) ++deaths_;
  wasStarted_ = n.runStarted;
  wasDead_ = n.dead;
  if (n.runStarted) {
    if (n.runMetric < runDistance_) runDistance_ = 0;  // a new scene
    totalDistance_ += n.runMetric - runDistance_;
    runDistance_ = n.runMetric;
    bestDistance_ = std::max(bestDistance_, n.runMetric);
  } else {
    runDistance_ = 0;
  }
  const Form form = FormOf(n);
  if (form != lastForm_) {
    if (form == Form::Car) ++car_;
    if (form == Form::Plane) ++plane_;
    if (form == Form::Tank) ++tank_;
    lastForm_ = form;
    formTimes_.push_back({std::round(playedSeconds_ * 10.0) / 10.0, FormName(int(form))});
  }
  // Pickups: counters rise only through pickups during a run (a heart spent makes "heart" fall).
  eng::KeyValueStore& p = engine_.world().prefs();
  auto delta = [&](const char* key, int& last, int& sum) {
    // An absent counter being created (the first-launch heart) is no pickup.
    const int v = p.HasKey(key) ? p.GetInt(key, 0) : -1;
    if (n.runStarted && last >= 0 && v > last) sum += v - last;
    last = v;
  };
  delta("coin", lastCoin_, coins_);
  delta("gem", lastGem_, gems_);
  delta("heart", lastHeart_, hearts_);
}

void Autoplay::Drive(game::Norrik& n) {
  if (n.dead || !n.runStarted || engine_.world().time.timeScale < 0.1f) return;
  const Form form = FormOf(n);
  if (form == Form::Plane) return;  // flies over everything
  Gather();
  const float v =
      std::max(1.0f, game::GameManager::shared(engine_.world()).speed * 0.6f);  // track units per game second
  const float y = n.transform().localPosition.y;
  const bool onFoot = form == Form::Body;
  const int line = n.currentLine;
  const float horizon = v * kLookahead + 4.0f;

  Hazard here;
  const float clearHere = ClearAhead(line, -0.6f, horizon, n, &here);
  if (clearHere >= horizon) return;

  // Dodge sideways when a neighbouring column stays clear past the danger.
  if (cooldown_ <= 0 && !n.moveWatch->running()) {
    int best = line;
    float bestClear = clearHere;
    for (int d : {-1, 1}) {
      const int c = line + d;
      if (c < -1 || c > 1) continue;
      const float clear = ClearAhead(c, -0.6f, horizon, n, nullptr);
      if (clear > bestClear + 1.0f) {
        best = c;
        bestClear = clear;
      }
    }
    // From an edge, the far column counts if the middle is passable for now.
    if (best == line && line != 0) {
      const float middle = ClearAhead(0, -0.6f, horizon, n, nullptr);
      const float far = ClearAhead(-line, -0.6f, horizon, n, nullptr);
      if (middle > v * 0.35f + 1.0f && far > clearHere + 1.0f && far > middle) best = 0;
    }
    const bool urgent = here.zMin < v * 0.55f + 1.5f;
    const bool worthIt = bestClear >= horizon || bestClear > here.zMax + 4.0f;
    if (best != line && (urgent || worthIt)) {
      PressMove(best < line ? game::RunnerKey::Left : game::RunnerKey::Right);
      cooldown_ = kLaneCooldown;
      return;
    }
  }
  if (!onFoot) return;  // a vehicle's jump would end it; it takes the hit its own way

  // No way around: jump over low things and holes, slide under high ones, in time.
  const float length = here.zMax - here.zMin;
  const bool grounded = n.grounded && y < kGroundTop + 0.2f && !n.jumpWatch.running();
  if (here.yMax <= kJumpableTop && length < 8.0f) {
    if (grounded && here.zMin < v * 0.22f + 0.6f) PressMove(game::RunnerKey::Jump);
  } else if (here.yMin >= kSlideableBottom && length < v * 0.6f) {
    if (!n.slideWatch.running() && here.zMin < v * 0.18f + 0.6f) PressMove(game::RunnerKey::Slide);
  }
}

void Autoplay::BeforeFrame(float dt) {
  ++frames_;
  playedSeconds_ += dt;
  cooldown_ -= dt;
  menuCooldown_ -= dt;
  eng::World& w = engine_.world();
  // Looked up again only once the scene is rebuilt (or the runner hidden).
  if (!norrik_ || !norrik_->gameObject()->activeInHierarchy()) {
    eng::GameObject* o = w.Find("Norrik");
    norrik_ = o ? o->GetComponent<game::Norrik>() : nullptr;
  }
  game::Norrik* n = norrik_.get();
  if (!n) return;
  Observe(*n);
  HandleMenus();
  Drive(*n);
}

nlohmann::ordered_json Autoplay::Report() const {
  nlohmann::ordered_json j;
  j["seconds"] = std::round(playedSeconds_ * 10.0) / 10.0;
  j["runs"] = runs_;
  j["deaths"] = deaths_;
  j["heartsUsed"] = heartsUsed_;
  j["bestDistance"] = std::round(bestDistance_);
  j["totalDistance"] = std::round(totalDistance_);
  j["coins"] = coins_;
  j["gems"] = gems_;
  j["hearts"] = hearts_;
  j["forms"] = {{"car", car_}, {"plane", plane_}, {"tank", tank_}};
  j["formChanges"] = formTimes_;
  return j;
}

}  // namespace app
