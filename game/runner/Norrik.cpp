#include "game/runner/Norrik.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "engine/core/World.h"
#include "engine/services/GameServices.h"
#include "engine/services/KeyValueStore.h"
#include "game/art/AnimatorParams.h"
#include "game/effects/GrowShrink.h"
#include "game/items/Locker.h"
#include "game/run/Coin.h"
#include "game/run/GameManager.h"
#include "game/run/NameHas.h"
#include "game/runner/Body.h"
#include "game/runner/Car.h"
#include "game/runner/FollowCamera.h"
#include "game/runner/Plane.h"
#include "game/runner/Tank.h"
#include "game/services/ACVManager.h"
#include "game/services/AdManager.h"
#include "game/services/ServiceIds.h"
#include "game/ui/AudioManager.h"
#include "game/ui/CircularTimer.h"
#include "game/ui/CounterText.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {

using C = RunnerConstants;

constexpr float kGroundY = 0.45f;       // the runner's feet on the track
constexpr float kVehicleFloor = 0.46f;  // vehicles never sink below this
constexpr float kLowestY = -4.0f;       // a fall below the track is held here
constexpr float kMetricPerSecond = 12.0f;
constexpr float kJumpEndHeight = 1.5f;  // a jump ends below this height once it has lasted long enough
constexpr float kFallEndHeight = 1.4f;
constexpr float kHighCoinHeight = 2.0f;
constexpr float kRespawnHeight = 10.0f;
constexpr float kRestoreDelay = 5.0f;  // seconds of game time from the runner's start to its cloud merge
constexpr float kSpotLightDelay = 0.3f;
constexpr float kNearClip = 7.0f, kFarClip = 200.0f, kClipOpenRate = 0.9f;

// The best distance as a leaderboard score: whole, halves to even, held within 32 bits.
int WholeScore(float metric) {
  const double r = std::nearbyint(double(metric));
  if (std::isnan(r)) return 0;
  return int(std::clamp(r, double(INT32_MIN), double(INT32_MAX)));
}

bool HasTag(const eng::GameObject* o) {
  return !o->tag.empty() && o->tag != "Untagged";
}

}  // namespace

// ---- helpers ----

eng::Rigidbody* Norrik::Rb() const {
  return GetComponent<eng::Rigidbody>();
}

eng::Animator* Norrik::BodyAnimator() const {
  return body ? body->animator.get() : nullptr;
}

// The box collider of the body form's parent object: the runner's own.
eng::BoxCollider* Norrik::RunnerCollider() const {
  if (Body* b = body.get())
    if (eng::Transform* p = b->transform().parent()) return p->gameObject()->GetComponent<eng::BoxCollider>();
  return GetComponent<eng::BoxCollider>();
}

bool Norrik::OnFoot() const {
  return InForm(body.get());
}

bool Norrik::InPlane() const {
  return InForm(plane.get());
}

float Norrik::PowerFraction() const {
  return powerWatch.stopped ? 0.0f : 1.0f - powerWatch.elapsed / C::PowerDuration;
}

void Norrik::ShowStoredHearts() {
  if (UIManager* ui = uiManager.get()) ui->UpdateHeart(std::to_string(world().prefs().GetInt("heart", 0)));
}

// ---- start ----

void Norrik::Start() {
  // The achievements keeper lives on its own kept object.
  if (eng::GameObject* acv = world().Find("ACVManager"))
    achievementsManager = acv->GetComponent<ACVManager>();

  // Time runs at its normal rate, the runner stands on the ground.
  world().time.timeScale = 1.0f;
  grounded = true;
  runnerAnimator = GetComponent<eng::Animator>();

  // All watches stopped; moveWatch has a fresh watch of its own until the first move.
  runStartWatch = powerWatch = jumpWatch = slideWatch = leftWatch = rightWatch = Stopwatch{};
  ownMoveWatch_ = Stopwatch{};
  moveWatch = &ownMoveWatch_;

  // Inert until BeginRun.
  dead = true;

  // The four forms the runner can take.
  shapes = {body, car, plane, tank};

  // A first launch starts with its hearts; the counters exist from the start and show their stored values.
  eng::KeyValueStore& prefs = world().prefs();
  if (!prefs.HasKey("heart")) prefs.SetInt("heart", C::FirstLaunchHearts);
  AddValueToInventory("coin", 0);
  AddValueToInventory("gem", 0);
  AddValueToInventory("heart", 0);

  // Sign in, then restore the cloud save.
  SignInAndRestore();

  // No distance yet; the heads-up display shows the stored hearts.
  runMetric = 0.0f;
  ShowStoredHearts();

  // The runner wears the stored outfit.
  if (Locker* l = locker.get()) l->ApplyConfiguration();
  if (followCamera) viewCamera = followCamera->gameObject()->GetComponentInChildren<eng::Camera>(true);

  startDone_ = true;
  if (beginRunPending_) {
    beginRunPending_ = false;
    BeginRun();
  }
}

// ---- movement and input ----

void Norrik::BeginRun() {
  if (runStarted) return;
  // The menu fires its start control from its own Start when the scene reloads for an immediate
  // run; ours may not have run yet, and it would put the runner back to inert.
  if (!startDone_) {
    beginRunPending_ = true;
    return;
  }
  Invoke(&Norrik::CloseSpotLight, kSpotLightDelay);
  if (GameManager* gm = gameManager.get()) gm->GenerateInitialTerrain();
  ShowStoredHearts();
  world().time.timeScale = 1.0f;
  dead = false;
  runStarted = true;
  currentLine = -1;
  if (eng::GameObject* l = land.get()) l->SetActive(true);
  if (eng::GameObject* g = globe.get()) {
    if (auto* shrink = g->GetComponent<GrowShrink>()) shrink->SetEnabled(true);
    if (auto* box = g->GetComponent<eng::BoxCollider>()) box->SetEnabled(false);
  }
  currentShape = body.get();
  GameManager::shared(world()).speed = C::BaseSpeed + float(body ? body->extraSpeed() : 0);
  if (eng::Rigidbody* rb = Rb()) {
    rb->isKinematic = false;
    rb->useGravity = true;
  }
  if (FollowCamera* cam = followCamera.get()) {
    cam->SetEnabled(true);
    cam->ChangeToBodyPlayView(1000.0f, currentLine);
  }
  runStartWatch.Restart();
  const eng::KeyValueStore& prefs = world().prefs();
  tally = RunTally{};
  tally.hadBest = prefs.HasKey("metric");
  tally.bestBefore = prefs.GetFloat("metric", 0.0f);
  tally.followersBefore = prefs.GetInt("gem", 0);
  MoveRight();
  Jump(true);
}

void Norrik::MoveRight() {
  if (dead) return;
  if (currentLine <= 0) Move(+1);
  RefreshCamera();
}

void Norrik::MoveLeft() {
  if (dead) return;
  if (currentLine >= 0) Move(-1);
  RefreshCamera();
}

void Norrik::Move(int direction) {
  if (dead) return;
  currentLine += direction;
  const float distance = std::abs(transform().localPosition.x - C::ColumnWidth * float(currentLine));
  lateralSpeed = distance * float(direction) / C::ColumnChangeTime;
  // A change during another one takes over from the current position.
  moveWatch->Stop();
  moveWatch = direction == -1 ? &leftWatch : &rightWatch;
  moveWatch->Restart();
}

void Norrik::RefreshCamera() {
  FollowCamera* cam = followCamera.get();
  if (!cam) return;
  if (OnFoot())
    cam->ChangeToBodyPlayView(6.0f, currentLine);
  else if (InForm(tank.get()))
    cam->ChangeToTankView(5.0f);
  else if (InForm(car.get()))
    cam->ChangeToCarView(7.0f);
  else if (InPlane())
    cam->ChangeToPlaneView(6.0f);
}

void Norrik::JumpOnFoot() {
  if (eng::Animator* a = runnerAnimator.get()) a->SetTrigger(params::jump);
  if (AudioManager* a = audioManager.get()) a->PlayJump();
  if (eng::Rigidbody* rb = Rb()) rb->AddForce({0.0f, C::JumpForce, 0.0f}, eng::ForceMode::Force);
}

void Norrik::Jump(bool withBackFlip) {
  const bool isPlane = InPlane();
  if (dead || (!grounded && !isPlane)) return;
  if (jumpWatch.running()) return;
  if (slideWatch.stopped) {
    backFlip = withBackFlip;
  } else {
    // Jumping out of a slide always flips.
    if (FollowCamera* cam = followCamera.get()) cam->ChangeToBodyPlayView(5.0f, currentLine);
    slideWatch.Stop();
    backFlip = true;
  }
  grounded = false;
  jumpWatch.Restart();
  if (OnFoot()) {
    JumpOnFoot();
    return;
  }
  // A jump always ends a vehicle form.
  if (powerWatch.elapsed > 0.0f) {
    powerWatch.elapsed = 0.0f;
    powerWatch.Stop();
    if (isPlane) {
      Metamorphose("body");
      if (eng::Animator* a = BodyAnimator()) a->SetBool(params::fall, true);
    } else {
      JumpOnFoot();
      Metamorphose("body");
    }
  }
}

void Norrik::Slide() {
  if (dead || !OnFoot() || slideWatch.running()) return;
  AddForceDown();
  jumpWatch.Stop();
  backFlip = false;
  slideWatch.Restart();
  if (FollowCamera* cam = followCamera.get()) cam->ChangeToSlideView(4.0f);
}

void Norrik::AddForceDown() {
  const float height = std::clamp(transform().localPosition.y - kGroundY, 0.0f, 2.0f);
  if (eng::Rigidbody* rb = Rb()) rb->AddForce({0.0f, -C::JumpForce * height, 0.0f}, eng::ForceMode::Force);
}

void Norrik::CloseSpotLight() {
  if (eng::Transform* light = transform().GetChild(2)) light->gameObject()->SetActive(false);
}

void Norrik::PauseSources() {
  for (auto& s : audioSources)
    if (s) s->Pause();
}

void Norrik::UnPauseSources() {
  for (auto& s : audioSources)
    if (s) s->UnPause();
}

// ---- per frame ----

// Steps 1-2: a runner on foot below the track dies; a vehicle never sinks below its floor.
void Norrik::CatchFalls() {
  eng::Transform& t = transform();
  if (t.localPosition.y < kLowestY) t.localPosition = {t.localPosition.x, kLowestY, t.position().z};
  if (t.localPosition.y >= kVehicleFloor || dead) return;
  if (!OnFoot()) {
    t.localPosition.y = kVehicleFloor;
  } else if (t.localPosition.y < 0.0f) {
    if (eng::BoxCollider* box = RunnerCollider()) box->SetEnabled(false);
    Die();
  }
}

// Step 3: the best distance, or this run's once it has begun.
void Norrik::ShowDistance() {
  bestMetric = world().prefs().GetFloat("metric", 0.0f);
  if (UIManager* ui = world().unseen ? nullptr : uiManager.get()) {
    ui->UpdateMetrics(WholeNumberText(bestMetric));
    if (runStarted) ui->UpdateMetrics(WholeNumberText(runMetric));
  }
}

// Step 6: distance, acceleration and world speed while the world moves.
void Norrik::AdvanceRun(float dt) {
  if (GameManager::shared(world()).speed <= 0.1f) return;
  eng::Time& time = world().time;
  runMetric += dt * kMetricPerSecond;
  if (runMetric > bestMetric) world().prefs().SetFloat("metric", runMetric);
  if (time.timeScale < C::MaxTimeScale) time.timeScale += time.unscaledDeltaTime * C::TimeScaleGrowth;
  time.timeScale = std::min(time.timeScale, C::MaxTimeScale);
  GameManager::shared(world()).speed =
      currentSpeedIncrease + C::BaseSpeed + float(currentShape ? currentShape->extraSpeed() : 0);
}

// Steps 7-10: the watches run; a long enough jump ends near the ground, a slide after its time.
void Norrik::AdvanceWatches(float dt) {
  powerWatch.Advance(dt);
  runStartWatch.Advance(dt);
  jumpWatch.Advance(dt);
  slideWatch.Advance(dt);
  const float y = transform().localPosition.y;
  if (jumpWatch.elapsed > C::JumpMinTime && (y < kJumpEndHeight || InPlane())) {
    jumpWatch.Stop();
    backFlip = false;
  }
  if (eng::Animator* bodyAnim = BodyAnimator(); bodyAnim && y < kFallEndHeight)
    bodyAnim->SetBool(params::fall, false);
  // The camera comes back up unless another view took over.
  if (slideWatch.elapsed > C::SlideTime) {
    if (FollowCamera* cam = followCamera.get(); cam && cam->offset.y < 4.0f)
      cam->ChangeToBodyPlayView(5.0f, currentLine);
    slideWatch.Stop();
  }
}

// Steps 12-13: the forms' animators follow the watches.
void Norrik::UpdateAnimators() {
  for (const auto& s : shapes) {
    Shape* shape = s.get();
    if (!shape || !shape->gameObject()->activeSelf()) continue;
    if (eng::Animator* a = shape->animator.get()) {
      a->SetBool(params::left, leftWatch.running());
      a->SetBool(params::right, rightWatch.running());
    }
  }
  if (eng::Animator* bodyAnim = BodyAnimator()) {
    bodyAnim->SetBool(params::jump, jumpWatch.running());
    bodyAnim->SetBool(params::slide, slideWatch.running());
    bodyAnim->SetBool(params::backFlip, backFlip);
  }
}

void Norrik::Update() {
  const float dt = world().time.deltaTime;
  CatchFalls();
  ShowDistance();
  ++contactFrames;
  // Nothing more runs unless the heads-up panel is up (not at the menu, paused or dead).
  UIManager* ui = uiManager.get();
  if (!ui || !ui->runningPanel || !ui->runningPanel->activeInHierarchy()) return;
  AdvanceRun(dt);
  AdvanceWatches(dt);
  UpdatePowerUpProgress();
  UpdateAnimators();
  // Step 14: the view opens over about a second after the run begins.
  if (eng::Camera* cam = viewCamera.get())
    cam->farClipPlane =
        kNearClip + (kFarClip - kNearClip) * std::clamp(runStartWatch.elapsed * kClipOpenRate, 0.0f, 1.0f);
}

void Norrik::LateUpdate() {
  const float dt = world().time.deltaTime;
  const float f = currentShape ? currentShape->translateFactor : 1.0f;
  Body* b = body.get();
  if (!dead && moveWatch->running()) {
    const float changeTime = C::ColumnChangeTime * f;
    const float before = moveWatch->elapsed;
    moveWatch->Advance(dt);
    const float after = moveWatch->elapsed;
    if (after >= changeTime) {
      // The remainder, so the runner ends exactly on the column centre.
      transform().Translate({lateralSpeed * (changeTime - before) / f, 0.0f, 0.0f});
      if (OnFoot() && b) b->transform().localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
      moveWatch->Stop();
    } else {
      transform().Translate({dt * lateralSpeed / f, 0.0f, 0.0f});
      // Lean into the move, then back.
      if (OnFoot() && b) {
        const float lean = after < changeTime * 0.5f ? 45.0f : -45.0f;
        b->transform().Rotate({0.0f, dt * lateralSpeed * lean / f, 0.0f});
      }
    }
  } else if (moveWatch->stopped && OnFoot() && b) {
    b->transform().localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  }
}

// ---- contacts, pickups and inventory ----

void Norrik::OnTriggerEnter(const eng::Collision& c) {
  HandleCollisionWith(c.gameObject);
}

void Norrik::OnCollisionEnter(const eng::Collision& c) {
  eng::GameObject* other = c.gameObject;
  if (!other) return;
  const bool isGround = other->CompareTag("ground");
  if (isGround) grounded = true;
  // A short grace period after a vehicle smash.
  if (contactFrames <= 10) return;
  if (isGround) {
    eng::Transform* parent = other->transform.parent();
    eng::Transform* grand = parent ? parent->parent() : nullptr;
    // Off the edge of a narrow piece.
    if (grand && NameHas(grand->gameObject()->name, "Slim") && transform().localPosition.y < 0.3f) {
      if (!OnFoot())
        Jump(true);
      else if (jumpWatch.stopped)
        Die();
    }
  }
  HandleCollisionWith(other);
}

void Norrik::HandleCollisionWith(eng::GameObject* other) {
  if (dead || !other || !HasTag(other)) return;
  const std::string tag = other->tag;
  const std::string& name = other->name;

  if (tag == "obstacle") {
    if (auto* anim = other->GetComponent<eng::Animator>()) {
      anim->SetEnabled(true);
      const float dx = transform().position().x - other->transform.position().x;
      if (std::abs(dx) < C::FrontFallHalfWidth)
        anim->SetTrigger(params::frontFall);
      else if (dx < 0.0f)
        anim->SetTrigger(params::leftFall);
      else
        anim->SetTrigger(params::rightFall);
    }
    std::vector<eng::BoxCollider*> boxes;
    other->GetComponents(boxes);
    for (eng::BoxCollider* box : boxes) box->SetEnabled(false);

    if (InPlane()) return;
    if (InForm(tank.get()) && !NameHas(name, "Water")) {
      contactFrames = 5;
      if (NameHas(name, "Bridgehead") || NameHas(name, "fence")) Jump(true);
      return;
    }
    if (InForm(car.get()) && !NameHas(name, "RockWall") && !NameHas(name, "Water")) {
      contactFrames = 0;
      Jump(true);  // the car is spent; the runner jumps out
      return;
    }
    if (OnFoot() && NameHas(name, "Water"))
      if (eng::BoxCollider* box = RunnerCollider()) box->SetEnabled(false);  // sinks
    Die();
    return;
  }

  if (tag == "coin") {
    if (auto* box = other->GetComponent<eng::BoxCollider>()) box->SetEnabled(false);
    Coin* coin = other->GetComponent<Coin>();
    if (coin && !coin->destroyed) {
      const char* key = NameHas(name, "Dia") ? "gem" : NameHas(name, "Heart") ? "heart" : "coin";
      AddValueToInventory(key, 1);
      tally.Count(key);
      coin->Collect();
    }
    return;
  }

  if (tag == "key" || tag == "hat" || tag == "bullet") {
    world().Destroy(other);
    Metamorphose(tag);
  }
}

void Norrik::AddValueToInventory(const std::string& key, int amount) {
  eng::KeyValueStore& prefs = world().prefs();
  // Counters stop at their largest value (and smallest): a stored count near the limit never wraps.
  int value = 0;
  if (__builtin_add_overflow(prefs.GetInt(key, 0), amount, &value)) value = amount > 0 ? INT_MAX : INT_MIN;
  prefs.SetInt(key, value);
  UIManager* ui = uiManager.get();
  if (!ui) return;
  const std::string text = std::to_string(value);
  if (key == "coin")
    ui->UpdateCoins(text);
  else if (key == "gem")
    ui->UpdateFollowers(text);
  else if (key == "heart")
    ui->UpdateHeart(text);
}

void Norrik::SetHighCoinsVisibility(bool visible) {
  const glm::vec3 target = visible ? glm::vec3(1.0f) : glm::vec3(0.0f);
  for (eng::GameObject* o : world().FindGameObjectsWithTag("coin"))
    if (o->transform.localPosition.y > kHighCoinHeight)
      if (Coin* coin = o->GetComponent<Coin>()) coin->UpdateTargetScale(target);
}

void Norrik::RemoveObstacles(eng::GameObject* piece) {
  if (!piece || NameHas(piece->name, "Slim")) return;
  obstaclesToRemove_.clear();
  ParseTransform(&piece->transform, 1);
  while (!obstaclesToRemove_.empty()) {
    eng::GameObject* o = obstaclesToRemove_.front();
    obstaclesToRemove_.erase(obstaclesToRemove_.begin());
    world().Destroy(o);
  }
}

void Norrik::ParseTransform(eng::Transform* node, int depth) {
  const std::vector<eng::Transform*> children = node->children();
  for (eng::Transform* child : children) {
    eng::GameObject* o = child->gameObject();
    if (o->CompareTag("obstacle")) {
      // Bridge heads and deep water are part of the track, not obstacles to clear.
      if (NameHas(o->name, "Bridgehead") || NameHas(o->name, "Deep water")) continue;
      obstaclesToRemove_.push_back(o);
    }
    ParseTransform(child, depth + 1);
  }
}

void Norrik::SetAllBridgeCollider(bool enabled) {
  GameManager* gm = gameManager.get();
  eng::GameObject* container = gm ? gm->landContainer.get() : nullptr;
  if (!container) return;
  for (eng::Transform* piece : container->transform.children()) {
    if (!NameHas(piece->gameObject()->name, "Line")) continue;
    for (int i = 2; i < piece->childCount(); ++i)
      for (eng::Transform* part : piece->GetChild(i)->children()) {
        std::vector<eng::BoxCollider*> boxes;
        part->gameObject()->GetComponents(boxes);
        for (eng::BoxCollider* box : boxes) box->SetEnabled(enabled);
      }
  }
}

// ---- vehicle forms ----

void Norrik::CloseAllSuperPowers() {
  Shape* vehicles[] = {tank.get(), plane.get(), car.get()};
  for (Shape* v : vehicles) {
    if (!v) continue;
    v->transform().localScale = glm::vec3(0.0f);
    v->gameObject()->SetActive(false);
  }
}

void Norrik::Metamorphose(const std::string& kind) {
  CloseAllSuperPowers();
  if (body) body->gameObject()->SetActive(false);
  if (eng::GameObject* ring = superPowerIndicator.get()) ring->SetActive(true);
  FollowCamera* cam = followCamera.get();
  eng::Rigidbody* rb = Rb();
  const float y = transform().localPosition.y;
  if (kind == "key") {
    LetFall();
    if (y > kVehicleFloor) AddForceDown();
    if (cam) cam->ChangeToCarView(2.0f);
    SetCurrentPower(car.get(), true);
  } else if (kind == "hat") {
    if (cam) cam->ChangeToPlaneView(4.0f);
    if (rb) rb->velocity = glm::vec3(0.0f);
    SetCurrentPower(plane.get(), true);
  } else if (kind == "bullet") {
    LetFall();
    if (y > kVehicleFloor) AddForceDown();
    if (cam) cam->ChangeToTankView(2.0f);
    SetCurrentPower(tank.get(), true);
  } else if (kind == "body") {
    SetCurrentPower(body.get(), false);
    if (cam) cam->ChangeToBodyPlayView(10.0f, currentLine);
    if (rb) rb->velocity = glm::vec3(0.0f);
    if (eng::GameObject* ring = superPowerIndicator.get()) ring->SetActive(false);
  }
  if (Shape* s = currentShape.get()) s->PlaySound();
  // A new token restarts the full time, also when already in a vehicle.
  if (kind != "body") powerWatch.Restart();
}

// The car and the tank drive on the track: taken in flight, they drop from the plane's frozen height
// (the car and tank views leave the physics constraints as the plane set them).
void Norrik::LetFall() {
  if (eng::Rigidbody* rb = Rb()) rb->constraints = FollowCamera::kRunConstraints;
}

void Norrik::SetCurrentPower(Shape* shape, bool grow) {
  currentShape = shape;
  if (shape) {
    shape->gameObject()->SetActive(true);
    if (grow)
      if (auto* g = shape->GetComponent<GrowShrink>()) {
        // Grows back from the zero scale CloseAllSuperPowers left.
        g->SetEnabled(true);
        g->speed = 2.0f * g->maxScale.x;
      }
  }
  SetHighCoinsVisibility(InPlane());
}

void Norrik::UpdatePowerUpProgress() {
  if (powerWatch.elapsed > C::PowerDuration) {
    const bool wasPlane = InPlane();
    Metamorphose("body");
    if (wasPlane)
      if (eng::Animator* a = BodyAnimator()) a->SetBool(params::fall, true);
    powerWatch.elapsed = 0.0f;
    powerWatch.Stop();
  }
  if (UIManager* ui = uiManager.get()) ui->UpdatePower(PowerFraction());
}

// ---- death and continue ----

void Norrik::Die() {
  if (dead) return;
  SetAllBridgeCollider(false);
  eng::Time& time = world().time;
  lastTimeScale = time.timeScale;
  time.timeScale = 1.0f;
  dead = true;
  slideWatch.Stop();
  // The power ends with the run: the vehicle and its wreck stay in the death view, and a continue
  // starts on foot with an empty bar.
  powerWatch.elapsed = 0.0f;
  powerWatch.Stop();
  if (eng::Animator* a = BodyAnimator()) a->SetBool(params::dead, true);
  if (FollowCamera* cam = followCamera.get()) cam->ChangeToDeathView(2.0f);
  GameManager::shared(world()).speed = 0.0f;
  StartRoutine(DeathPanelRoutine());
  if (Shape* s = currentShape.get()) s->DieEffect();
  if (CircularTimer* dial = circularTimer.get()) {
    dial->StopTimer();
    dial->StartTimer();
  }
  if (UIManager* ui = uiManager.get())
    if (eng::Button* pause = ui->pauseButton.get()) pause->gameObject()->SetActive(false);
  if (AdManager* ad = adManager.get()) ad->LoadAd();
  StartRoutine(ReportProgress());
}

eng::Routine Norrik::DeathPanelRoutine() {
  co_await eng::WaitSeconds{C::DeathPanelDelay};
  if (eng::GameObject* o = world().Find("GameManager"))
    if (auto* gm = o->GetComponent<GameManager>()) gm->FinishGame();
}

// ---- cloud merge and reports ----

void Norrik::SignInAndRestore() {
  eng::GameServices* services = world().GetService<eng::GameServices>();
  if (services && services->IsAuthenticated() && !ACVManager::shared(world()).restoredFromStart) {
    world().log.Debug("Sunt autentificat in scena cu norrik");
    Invoke(&Norrik::AttemptRestore, kRestoreDelay);
    return;
  }
  if (!services) return;  // no game services on this device: nothing to sign in to
  eng::Handle<Norrik> self(this);
  services->Authenticate([self](bool success) {
    if (Norrik* n = self.get()) n->OnRunnerSignIn(success);
  });
}

void Norrik::OnRunnerSignIn(bool success) {
  if (!success) return;
  world().log.Debug("Incerc sa fac restore din scena cu norrik");
  ACVManager::shared(world()).restoredFromStart = true;
  Invoke(&Norrik::AttemptRestore, kRestoreDelay);
}

void Norrik::AttemptRestore() {
  if (Locker* l = locker.get()) l->Syncronise();
}

eng::Routine Norrik::ReportProgress() {
  co_await eng::WaitSeconds{C::DeathPanelDelay + 0.5f};
  // One guarded block: whatever fails is logged and ends the reports.
  try {
    AttemptRestore();
    eng::KeyValueStore& prefs = world().prefs();
    const int score = WholeScore(prefs.GetFloat("metric", 0.0f));
    if (!ACVManager::shared(world()).onIPhone) {
      if (eng::GameServices* services = world().GetService<eng::GameServices>())
        services->ReportScore(score, ServiceIds::Game().leaderboardAndroid, [](bool) {});
    } else if (ACVManager* acv = achievementsManager.get()) {
      acv->ReportScoreToLeaderboard(score);
    }
    if (ACVManager* acv = achievementsManager.get()) acv->ReportSubsribers(prefs.GetInt("gem", 0));
  } catch (const std::exception& e) {
    world().log.Info(std::string("Reporting progress failed: ") + e.what());
  }
}

void Norrik::RestoreAchievments() {
  eng::GameServices* services = world().GetService<eng::GameServices>();
  if (!services) {
    world().log.Debug("No scores loaded");
    return;
  }
  const ServiceIds& ids = ServiceIds::Game();
  const std::string& board =
      ACVManager::shared(world()).onIPhone ? ids.leaderboardIos : ids.leaderboardAndroid;
  eng::Handle<Norrik> self(this);
  services->LoadScores(board, [self](const std::vector<int64_t>& scores) {
    Norrik* n = self.get();
    if (!n) return;
    if (scores.empty()) {
      n->world().log.Debug("No scores loaded");
      return;
    }
    eng::KeyValueStore& prefs = n->world().prefs();
    // Scores come from the services' files: only a distance a run can reach is taken as the best.
    for (int64_t value : scores)
      if (value < 0 || double(value) > double(Sync::kMaxMetric))
        continue;
      else if (!prefs.HasKey("metric") || float(value) > prefs.GetFloat("metric", 0.0f))
        prefs.SetFloat("metric", float(value));
  });
}

void Norrik::Respawn() {
  if (!dead) return;
  if (eng::BoxCollider* box = RunnerCollider()) box->SetEnabled(true);
  eng::Rigidbody* rb = Rb();
  if (rb) rb->velocity = glm::vec3(0.0f);
  if (AdManager* ad = adManager.get())
    if (eng::AudioSource* music = ad->backgroundMusic.get(); music && !music->isPlaying()) music->Play();
  ShowStoredHearts();
  // The wreck is cleared on the form that died, before the runner leaves it, so the next car is clean.
  if (Shape* died = currentShape.get()) died->CloseDieEffect();
  Metamorphose("body");
  if (body) body->transform().localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  world().time.timeScale = lastTimeScale;  // the run resumes at the acceleration it had reached
  dead = false;
  if (eng::Animator* a = BodyAnimator()) {
    a->SetBool(params::dead, false);
    a->SetBool(params::fall, true);
  }
  if (FollowCamera* cam = followCamera.get()) {
    if (body && body->gameObject()->activeSelf()) cam->ChangeToBodyPlayView(10.0f, currentLine);
    if (car && car->gameObject()->activeSelf()) cam->ChangeToCarView(2.0f);
  }
  currentSpeedIncrease = 0.0f;
  GameManager::shared(world()).speed = C::BaseSpeed + float(currentShape ? currentShape->extraSpeed() : 0);
  UIManager* ui = uiManager.get();
  if (ui) ui->SetRunningPanel();
  if (eng::GameObject* cw = curvedWorld.get()) cw->SetActive(true);
  if (ui)
    if (eng::Button* pause = ui->pauseButton.get()) pause->gameObject()->SetActive(true);
  if (GameManager* gm = gameManager.get())
    if (eng::GameObject* container = gm->landContainer.get()) {
      const std::vector<eng::Transform*> pieces = container->transform.children();
      for (eng::Transform* piece : pieces) RemoveObstacles(piece->gameObject());
    }
  backFlip = false;
  leftWatch = rightWatch = ownMoveWatch_ = Stopwatch{};
  moveWatch = &ownMoveWatch_;  // any column change in progress is dropped
  currentLine = 0;
  RefreshCamera();
  eng::Transform& t = transform();
  t.localPosition.x = 0.0f;
  t.localPosition = {0.0f, kRespawnHeight, t.localPosition.z};
  SetAllBridgeCollider(true);
}

}  // namespace game
