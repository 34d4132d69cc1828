/*
 * Measures a run for its digest and moves a starting state out of and into a world. Begin takes
 * the counters' baseline, AfterStep then adds what each step changed, and Current joins those
 * totals with a hash of the world as it stands. AfterStep must follow every step, since a rise and
 * a fall between two calls would cancel out. CaptureStart and ApplyStart mirror each other, so a
 * world value added to one belongs in the other.
 */
#include "replay/RunWatch.h"

#include <cstring>

#include "engine/core/World.h"
#include "engine/services/KeyValueStore.h"
#include "game/items/TimeManager.h"
#include "game/run/GameManager.h"
#include "game/runner/Norrik.h"
#include "game/services/ACVManager.h"

namespace replay {

namespace {

// FNV-1a in 64 bits. Values go in as raw bytes, so the result depends on the order of calls, the
// width of each type and the byte order; 0.0f and -0.0f hash differently.
class Fnv {
 public:
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 0x100000001b3ull;
  }
  void F(float f) { Bytes(&f, sizeof f); }
  void I(int64_t v) { Bytes(&v, sizeof v); }
  void V(const glm::vec3& v) {
    F(v.x);
    F(v.y);
    F(v.z);
  }
  // The length goes first so that neighbouring strings cannot run together: "ab", "c" and "a",
  // "bc" feed different bytes.
  void S(const std::string& s) {
    I(int64_t(s.size()));
    Bytes(s.data(), s.size());
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 0xcbf29ce484222325ull;
};

void HashTree(Fnv& h, const eng::Transform& t, int depth) {
  const eng::GameObject* o = t.gameObject();
  h.S(o->name);
  h.I(o->activeSelf() ? 1 : 0);
  h.V(t.localPosition);
  // At the depth limit even the child count is left out, so changes below this node do not reach
  // the hash.
  if (depth == 0) return;
  h.I(t.childCount());
  for (int i = 0; i < t.childCount(); ++i) HashTree(h, *t.GetChild(i), depth - 1);
}

}  // namespace

game::Norrik* RunWatch::Runner(eng::World& world) {
  // Searches only while the handle tests empty, which spares a search each step and still finds a
  // runner that appears later.
  if (!runner_) runner_ = world.FindObjectOfType<game::Norrik>();
  return runner_.get();
}

void RunWatch::Begin(eng::World& world) {
  const eng::KeyValueStore& prefs = world.prefs();
  coin_ = prefs.GetInt("coin");
  gem_ = prefs.GetInt("gem");
  heart_ = prefs.GetInt("heart");
  counts_ = {};
  runner_ = {};
  wasAlive_ = false;
  diedLastStep_ = false;
}

// The baseline follows the counters both ways: coins at 10, 13, 8, 9 count 3 + 0 + 1 = 4, so
// spending takes nothing off. Hearts count the falls instead.
void RunWatch::AfterStep(eng::World& world) {
  const eng::KeyValueStore& prefs = world.prefs();
  const int coin = prefs.GetInt("coin"), gem = prefs.GetInt("gem"), heart = prefs.GetInt("heart");
  if (coin > coin_) counts_.coins += uint32_t(coin - coin_);
  if (gem > gem_) counts_.gems += uint32_t(gem - gem_);
  if (heart < heart_) counts_.heartsUsed += uint32_t(heart_ - heart);
  coin_ = coin;
  gem_ = gem;
  heart_ = heart;
  diedLastStep_ = false;
  if (game::Norrik* n = Runner(world)) {
    const bool alive = n->runStarted && !n->dead;
    // Only the change from alive to dead counts. wasAlive_ then stays false until a step ends with
    // the runner alive in a started run.
    if (wasAlive_ && n->dead) {
      ++counts_.deaths;
      diedLastStep_ = true;
    }
    wasAlive_ = alive;
    if (n->runMetric > counts_.distance) counts_.distance = n->runMetric;
  }
}

Digest RunWatch::Current(eng::World& world) {
  Digest d = counts_;
  d.stateHash = StateHash(world);
  return d;
}

uint64_t StateHash(eng::World& world) {
  Fnv h;
  h.F(game::GameManager::shared(world).speed);
  h.F(game::GameManager::shared(world).lastSpeed);
  h.I(game::GameManager::shared(world).terrainsSpawnedNumber);
  h.F(world.time.timeScale);
  if (game::Norrik* n = world.FindObjectOfType<game::Norrik>()) {
    h.V(n->transform().position());
    h.I(n->currentLine);
    h.I(n->dead ? 1 : 0);
    h.I(n->runStarted ? 1 : 0);
    h.F(n->runMetric);
    h.F(n->currentSpeedIncrease);
    h.I(n->OnFoot() ? 1 : 0);
  }
  // Depth 3 at the container puts pieces at 2, their children at 1, grandchildren at 0.
  if (game::GameManager* gm = world.FindObjectOfType<game::GameManager>()) {
    h.I(gm->lastPieceType);
    h.I(gm->piecesSinceExtraObstacle);
    h.I(gm->bridgePiecesLeft);
    // The pieces, what sits on them, and what sits on that.
    if (eng::GameObject* track = gm->landContainer.get()) HashTree(h, track->transform, 3);
  }
  return h.value();
}

StartState CaptureStart(eng::World& world, const StartState& ads) {
  StartState s = ads;
  const eng::World::ClockState c = world.clockState();
  s.timeScale = c.time.timeScale;
  s.time = c.time.time;
  s.unscaledTime = c.time.unscaledTime;
  s.fixedTime = c.time.fixedTime;
  s.frameCount = c.time.frameCount;
  s.fixedAccumulator = c.fixedAccumulator;
  s.speed = game::GameManager::shared(world).speed;
  s.lastSpeed = game::GameManager::shared(world).lastSpeed;
  s.terrainsSpawnedNumber = game::GameManager::shared(world).terrainsSpawnedNumber;
  s.day = game::TimeManager::shared(world).day;
  s.restoredFromStart = game::ACVManager::shared(world).restoredFromStart;
  s.onIPhone = game::ACVManager::shared(world).onIPhone;
  s.prefs = world.prefs().Entries();
  s.random = world.random.state();
  return s;
}

void ApplyStart(const StartState& s, eng::World& world) {
  // Read first and then changed, so any clock field that StartState does not carry keeps the
  // world's value.
  eng::World::ClockState c = world.clockState();
  c.time.timeScale = s.timeScale;
  c.time.time = s.time;
  c.time.unscaledTime = s.unscaledTime;
  c.time.fixedTime = s.fixedTime;
  c.time.frameCount = long(s.frameCount);
  c.fixedAccumulator = s.fixedAccumulator;
  world.SetClockState(c);
  game::GameManager::shared(world).speed = s.speed;
  game::GameManager::shared(world).lastSpeed = s.lastSpeed;
  game::GameManager::shared(world).terrainsSpawnedNumber = s.terrainsSpawnedNumber;
  game::TimeManager::shared(world).day = s.day;
  game::ACVManager::shared(world).restoredFromStart = s.restoredFromStart;
  game::ACVManager::shared(world).onIPhone = s.onIPhone;
  eng::KeyValueStore& prefs = world.prefs();
  // Emptied first, or keys the replay does not list would linger from before.
  prefs.DeleteAll();
  for (const auto& e : s.prefs) {
    if (const int* i = std::get_if<int>(&e.value))
      prefs.SetInt(e.key, *i);
    else if (const float* f = std::get_if<float>(&e.value))
      prefs.SetFloat(e.key, *f);
    else
      prefs.SetString(e.key, std::get<std::string>(e.value));
  }
  // Set last, so the generator ends in the recorded state whatever the calls above do.
  world.random.SetState(s.random);
}

}  // namespace replay
