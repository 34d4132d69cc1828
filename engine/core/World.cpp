/*
 * Runs the life of objects and components: creation, hooks, per-frame updates, routines, delayed
 * calls, deferred destruction and scene loads. Destruction has two stages: hooks run and links are
 * cut first, while memory is freed later, in the compaction at the end of EndFrame or in Clear.
 * Until then raw pointers in the lists and queues stay valid, so hooks may destroy, disable or
 * create things during a pass. Passes go by index up to the length at their start, and entries
 * stopped midway are marked, not erased.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace eng {

// Atomic, so two types first asked for on different threads cannot get the same slot. The number
// indexes both services_ and owned_.
size_t World::NextTypeSlot() {
  static std::atomic<size_t> next{0};
  return next++;
}

World::World(uint32_t seed) : random(seed) {}

World::~World() {
  Clear();
}

void World::Clear() {
  // Routine frames go first, while the objects their locals may refer to still exist. A frame may
  // only be destroyed while suspended, so Clear must not be called from inside a routine.
  for (auto& r : routines_)
    if (r->handle) r->handle.destroy();
  routines_.clear();
  invokes_.clear();
  // Destroy roots children-first; kept objects too.
  for (GameObject* root : RootObjects()) DestroyNow(root);
  objects_.clear();
  deadObjects_.clear();
  behaviours_.clear();
  startQueue_.clear();
  componentOwners_.clear();
  fixedUpdaters_.clear();
  updaters_.clear();
  lateUpdaters_.clear();
  destroyQueue_.clear();
  componentDestroyQueue_.clear();
}

GameObject* World::CreateObject(const std::string& name, Transform* parent) {
  auto made = std::make_unique<GameObject>(this, name);
  GameObject* o = made.get();
  o->serial_ = created_++;
  objects_.Add(o->serial_, std::move(made));
  // Inside a build scope the object is only noted here; EndBuild activates it when the outermost
  // scope closes.
  if (buildDepth_ > 0) built_.push_back(o);
  if (parent) {
    // keepWorld is false, so the new object keeps its default local pose and sits at the parent's
    // origin.
    o->transform.SetParent(parent, false);
  }
  return o;
}

// Returns null without a prefab or a build function. Within an outer build scope the object comes
// back before its Awake has run.
GameObject* World::Instantiate(const PrefabPtr& prefab, Transform* parent) {
  if (!prefab || !prefab->build) return nullptr;
  BeginBuild();
  GameObject* o = prefab->build(*this, parent);
  EndBuild();
  return o;
}

void World::EndBuild() {
  if (buildDepth_ <= 0) throw std::logic_error("World::EndBuild without BeginBuild");
  // Only the outermost scope activates: a nested EndBuild takes the depth from 2 to 1 and returns.
  if (--buildDepth_ > 0) return;
  std::vector<GameObject*> built;
  // Emptied before any hook runs, because an Awake may open a build scope of its own and fill
  // built_ again.
  built.swap(built_);
  // Parents are created before their children, so creation order is parent-first.
  for (GameObject* o : built)
    if (o->alive() && !o->destroyed_ && o->activeInHierarchy_) Activated(o);
}

// The same order_ is the key in every list, and Unregister removes by it. hooks_ has to stay
// unchanged in between, or an entry would be left behind.
void World::Register(Component* c) {
  c->order_ = registered_++;
  behaviours_.Add(c->order_, c);
  if (c->hooks_ & kHookFixedUpdate) fixedUpdaters_.Add(c->order_, c);
  if (c->hooks_ & kHookUpdate) updaters_.Add(c->order_, c);
  if (c->hooks_ & kHookLateUpdate) lateUpdaters_.Add(c->order_, c);
}

void World::Unregister(const Component* c) {
  behaviours_.Take(c->order_);
  if (c->hooks_ & kHookFixedUpdate) fixedUpdaters_.Take(c->order_);
  if (c->hooks_ & kHookUpdate) updaters_.Take(c->order_);
  if (c->hooks_ & kHookLateUpdate) lateUpdaters_.Take(c->order_);
}

// Expects the object to be active in the hierarchy; that is checked here only after Awake. Awake
// runs once in a component's life, OnEnable on each change into the enabled state.
void World::EnableComponent(Component* c) {
  if (c->destroyed_ || !c->enabled_ || c->inEnabledState_) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
    // Awake may have destroyed or disabled this component or deactivated its object, in which case
    // OnEnable must not follow.
    if (c->destroyed_ || !c->enabled_ || !c->gameObject_->activeInHierarchy_) return;
  }
  c->inEnabledState_ = true;
  // Disabling and enabling again before the first Start queues the component twice; the started_
  // test in RunUpdate still lets Start run once.
  if (!c->started_) startQueue_.push_back(c);
  c->OnEnable();
}

// The flag pairs the hooks: OnDisable runs only after the enabled state was entered, and clearing
// the flag first keeps a nested call from running it again.
void World::DisableComponent(Component* c) {
  if (!c->inEnabledState_) return;
  c->inEnabledState_ = false;
  c->OnDisable();
}

void World::Activated(GameObject* o) {
  // Index loop: a hook may add components to this object.
  for (size_t i = 0; i < o->components_.size(); ++i) {
    if (!o->activeInHierarchy_) return;
    EnableComponent(o->components_[i].get());
  }
}

// Routines end with deactivation, but delayed calls are left in place and still fire on an
// inactive object.
void World::Deactivated(GameObject* o) {
  for (size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    DisableComponent(c);
    StopRoutines(c);
  }
}

void World::Destroy(GameObject* o) {
  if (!o || o->destroyed_) return;
  // Marked at once, so a second call queues nothing, yet the object stays alive with its hooks
  // running until EndFrame.
  o->destroyed_ = true;
  destroyQueue_.push_back(o);
}

void World::Destroy(Component* c) {
  if (!c || c->destroyed_) return;
  // Unlike an object, the component is not marked here, so it can be queued twice;
  // DestroyComponentNow ignores the second entry.
  componentDestroyQueue_.push_back(c);
}

void World::DontDestroyOnLoad(GameObject* o) {
  if (!o) return;
  // A scene load looks at the flag on roots only, so marking the root keeps the whole tree.
  Transform* root = o->transform.root();
  root->gameObject()->persistent_ = true;
}

void World::DestroyComponentNow(Component* c) {
  if (c->destroyed_) return;
  DisableComponent(c);
  StopRoutines(c);
  CancelInvokes(c);
  // Set between the two hooks: OnDisable still sees a live component, while OnDestroy can no
  // longer start routines on it.
  c->destroyed_ = true;
  Unregister(c);
  // A component that never had Awake gets no OnDestroy.
  if (c->awoken_) c->OnDestroy();
  componentOwners_.push_back(c->gameObject_);
  needsCompaction_ = true;
}

// Ends an object and its descendants at once, but leaves the memory to the next compaction. The
// child list is copied because each child removes itself from it while dying.
void World::DestroyNow(GameObject* o) {
  // Children first, as the lifecycle promises.
  const std::vector<Transform*> kids = o->transform.children();
  for (Transform* k : kids) DestroyNow(k->gameObject());
  o->destroyed_ = true;
  for (auto& c : o->components_) {
    if (c->destroyed_) continue;
    DisableComponent(c.get());
    StopRoutines(c.get());
    CancelInvokes(c.get());
    c->destroyed_ = true;
    Unregister(c.get());
    if (c->awoken_) c->OnDestroy();
  }
  // A separate loop, so that all components still count as alive while any of them runs OnDestroy.
  for (auto& c : o->components_) c->life()->alive = false;
  o->transform.DetachFromParent();
  // The original children have detached themselves by now. One attached by a hook meanwhile is let
  // go and becomes a root.
  for (Transform* k : o->transform.children_) k->parent_ = nullptr;
  o->transform.children_.clear();
  o->life()->alive = false;
  deadObjects_.push_back(o->serial_);
  needsCompaction_ = true;
}

// Walks in creation order, so the oldest match wins. An object passed to Destroy this frame is
// still found until EndFrame.
GameObject* World::Find(const std::string& name) const {
  for (const auto& e : objects_)
    if (GameObject* o = e.item.get(); o && o->alive() && o->activeInHierarchy_ && o->name == name) return o;
  return nullptr;
}

GameObject* World::FindWithTag(const std::string& tag) const {
  for (const auto& e : objects_)
    if (GameObject* o = e.item.get(); o && o->alive() && o->activeInHierarchy_ && o->tag == tag) return o;
  return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(const std::string& tag) const {
  std::vector<GameObject*> out;
  for (const auto& e : objects_)
    if (GameObject* o = e.item.get(); o && o->alive() && o->activeInHierarchy_ && o->tag == tag)
      out.push_back(o);
  return out;
}

// Includes inactive objects. The result is a separate list, so callers can destroy the roots while
// going through it.
std::vector<GameObject*> World::RootObjects() const {
  std::vector<GameObject*> out;
  for (const auto& e : objects_)
    if (GameObject* o = e.item.get(); o && o->alive() && o->transform.parent() == nullptr) out.push_back(o);
  return out;
}

// ---- frame phases ----

void World::BeginFrame(float realSeconds) {
  if (realSeconds < 0) realSeconds = 0;
  time.unscaledDeltaTime = realSeconds;
  // The cap applies before the scale and only to game time; unscaledTime takes the full real time.
  // At timeScale 0 game time stands still and no time is added for fixed steps.
  frameDelta_ = std::min(realSeconds, Time::maximumDeltaTime) * time.timeScale;
  time.deltaTime = frameDelta_;
  time.time += frameDelta_;
  time.unscaledTime += realSeconds;
  time.frameCount++;
  fixedAccumulator_ += frameDelta_;
}

// Called in a loop. With a step of 0.02 and 0.05 accumulated it returns true twice, then false
// with 0.01 left over, and puts the frame's own deltaTime back.
bool World::TakeFixedStep() {
  // A small tolerance keeps 1/60 s frames from drifting a step late through float error.
  if (fixedAccumulator_ + 1e-7 < Time::fixedDeltaTime) {
    time.deltaTime = frameDelta_;
    return false;
  }
  fixedAccumulator_ -= Time::fixedDeltaTime;
  time.fixedTime += Time::fixedDeltaTime;
  time.deltaTime = Time::fixedDeltaTime;
  return true;
}

void World::EndFixedSteps() {
  time.deltaTime = frameDelta_;
}

float World::FixedStepFraction() const {
  // 0.01 left of a 0.02 step gives 0.5. The clamp is needed because the tolerance in TakeFixedStep
  // can leave the accumulator slightly below 0.
  return std::clamp(float(fixedAccumulator_ / Time::fixedDeltaTime), 0.0f, 1.0f);
}

// The walks below visit only components whose type has the hook, the list as it stood when the walk
// began: a component registered mid-walk is appended and first runs next frame, a death only empties its
// slot, and slots move only in the end-of-frame compaction, so an index walk up to the starting length
// sees exactly that. A component in its enabled state is enabled, on an object active in the hierarchy
// and not destroyed, so that one flag is the whole check. The world must not be cleared inside a walk.
template <class Call>
void World::Walk(const OrderedList<Component*>& list, Call call) {
  const size_t n = list.slots();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    // started_ holds back a component that is enabled but has not had its Start, so no update hook
    // runs before Start.
    if (c && c->started_ && c->inEnabledState_) call(c);
  }
}

void World::RunFixedUpdate() {
  Walk(fixedUpdaters_, [](Component* c) { c->FixedUpdate(); });
}

void World::RunUpdate() {
  // Start for everything enabled since the last walk, in the order the components were added. What is
  // created or enabled during a Start waits for the next frame, as before every Update.
  if (!startQueue_.empty()) {
    starting_.swap(startQueue_);
    // The queue is in the order of enabling, which can differ from the order of adding.
    std::sort(starting_.begin(), starting_.end(),
              [](const Component* a, const Component* b) { return a->order_ < b->order_; });
    // One disabled before its turn is dropped here. As started_ is still false, the next enable
    // queues it again.
    for (Component* c : starting_)
      if (!c->started_ && c->inEnabledState_) {
        c->started_ = true;
        c->Start();
      }
    starting_.clear();
  }
  Walk(updaters_, [](Component* c) { c->Update(); });
}

void World::RunLateUpdate() {
  Walk(lateUpdaters_, [](Component* c) { c->LateUpdate(); });
}

// Does not ask for started_, so a component can hear of a pause before its Start.
void World::SendApplicationPause(bool paused) {
  const size_t n = behaviours_.slots();
  for (size_t i = 0; i < n; ++i)
    if (Component* c = behaviours_[i]; c && c->isActiveAndEnabled()) c->OnApplicationPause(paused);
}

void World::SendApplicationFocus(bool focused) {
  const size_t n = behaviours_.slots();
  for (size_t i = 0; i < n; ++i)
    if (Component* c = behaviours_[i]; c && c->isActiveAndEnabled()) c->OnApplicationFocus(focused);
}

// ---- routines ----

void World::StartRoutine(Component* owner, Routine routine) {
  // Release hands the frame over to this function, so the refusing path below has to destroy it.
  Routine::Handle h = routine.Release();
  if (!h) return;
  if (!owner || owner->destroyed_ || !owner->gameObject_->activeInHierarchy_) {
    log.Info("Routine not started: '" + (owner ? owner->name() : std::string("?")) + "' is inactive");
    h.destroy();
    return;
  }
  // Held by pointer, so an entry keeps its address when a routine starts another one and the
  // vector grows.
  routines_.push_back(std::make_unique<RoutineEntry>(RoutineEntry{owner, h}));
  // Runs the body up to its first wait before StartRoutine returns.
  Resume(routines_.size() - 1);
}

void World::Schedule(RoutineEntry& e) {
  RoutineWait& w = e.handle.promise().wait;
  switch (w.kind) {
    case RoutineWait::Kind::ScaledSeconds:
      // A wait of 2 seconds begun at time 10 is due at 12. This clock stops at timeScale 0, while
      // RealSeconds goes on.
      e.deadline = double(time.time) + w.seconds;
      break;
    case RoutineWait::Kind::RealSeconds:
      e.deadline = double(time.unscaledTime) + w.seconds;
      break;
    case RoutineWait::Kind::NextFrame:
      e.eligibleFrame = time.frameCount + 1;
      break;
    case RoutineWait::Kind::EndOfFrame:
      // A wait begun during the end-of-frame pass counts for the next frame's pass, since this one
      // is already under way.
      e.eligibleFrame = inEndOfFrame_ ? time.frameCount + 1 : time.frameCount;
      break;
    default:
      break;
  }
}

void World::Resume(size_t index) {
  RoutineEntry* e = routines_[index].get();
  if (e->dead || e->running) return;
  // While set, the routine cannot be resumed again from within itself, and SweepRoutines will not
  // destroy its frame.
  e->running = true;
  e->handle.resume();
  e->running = false;
  if (e->handle.done()) {
    e->dead = true;
  } else if (!e->dead) {
    // Skipped when the body stopped itself, for instance by deactivating its own object.
    Schedule(*e);
  }
}

// Only marks, so it can be called from inside a routine or a pass without shifting the indexes in
// use.
void World::StopRoutines(Component* owner) {
  for (auto& r : routines_)
    if (r->owner == owner) r->dead = true;
}

void World::SweepRoutines() {
  auto it = std::remove_if(routines_.begin(), routines_.end(), [](const std::unique_ptr<RoutineEntry>& r) {
    if (r->dead && !r->running) {
      r->handle.destroy();
      return true;
    }
    return false;
  });
  routines_.erase(it, routines_.end());
}

size_t World::routineCount() const {
  size_t n = 0;
  for (const auto& r : routines_) n += r->dead ? 0 : 1;
  return n;
}

void World::RunRoutines() {
  // Routines started during this pass have already run to their first wait and are not looked at
  // until the next one.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry* e = routines_[i].get();
    if (e->dead || e->running) continue;
    const RoutineWait& w = e->handle.promise().wait;
    bool ready = false;
    switch (w.kind) {
      case RoutineWait::Kind::NextFrame:
        ready = time.frameCount >= e->eligibleFrame;
        break;
      case RoutineWait::Kind::ScaledSeconds:
        // The tolerance absorbs rounding of the float clock: a deadline of 12 is met from 11.9999
        // on.
        ready = double(time.time) >= e->deadline - 1e-4;
        break;
      case RoutineWait::Kind::RealSeconds:
        ready = double(time.unscaledTime) >= e->deadline - 1e-4;
        break;
      case RoutineWait::Kind::Until:
        // The condition is asked once per pass; an empty one counts as met.
        ready = !w.until || w.until();
        break;
      default:
        break;
    }
    if (ready) Resume(i);
  }
  // Delayed calls whose time has come, in the order they were asked for.
  if (!invokes_.empty()) {
    invokesDue_.clear();
    for (auto& inv : invokes_)
      if (!inv.cancelled && double(time.time) >= inv.due - 1e-4) {
        // Moved to a list of their own, so that a call may add new ones to invokes_ while these
        // run. Marking the emptied entry lets the erase below drop it.
        invokesDue_.push_back(std::move(inv));
        inv.cancelled = true;
      }
    invokes_.erase(
        std::remove_if(invokes_.begin(), invokes_.end(), [](const InvokeEntry& e) { return e.cancelled; }),
        invokes_.end());
    // Tested again just before each call, since an earlier one may have cancelled it or destroyed
    // its owner.
    for (auto& inv : invokesDue_)
      if (!inv.cancelled && !inv.owner->destroyed_) inv.fn();
    invokesDue_.clear();
  }
  SweepRoutines();
}

void World::RunEndOfFrame() {
  inEndOfFrame_ = true;
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry* e = routines_[i].get();
    if (e->dead || e->running) continue;
    if (e->handle.promise().wait.kind == RoutineWait::Kind::EndOfFrame && time.frameCount >= e->eligibleFrame)
      Resume(i);
  }
  inEndOfFrame_ = false;
  SweepRoutines();
}

// Due times are on the scaled clock. A delay of 0 runs in the next pass of RunRoutines, not at
// once.
void World::AddInvoke(Component* owner, std::function<void()> fn, float seconds) {
  invokes_.push_back(InvokeEntry{owner, double(time.time) + double(seconds), std::move(fn)});
}

void World::CancelInvokes(Component* owner) {
  for (auto& inv : invokes_)
    if (inv.owner == owner) inv.cancelled = true;
  // Covers calls already picked out as due in the pass that is running.
  for (auto& inv : invokesDue_)
    if (inv.owner == owner) inv.cancelled = true;
}

// Calls moved to invokesDue_ are not counted, so a call that is running does not see itself.
bool World::HasInvokes(const Component* owner) const {
  for (const auto& inv : invokes_)
    if (inv.owner == owner && !inv.cancelled) return true;
  return false;
}

// ---- end of frame ----

void World::EndFrame() {
  // Deferred destroys: components first, then objects (a queue may grow while destroying).
  for (size_t i = 0; i < componentDestroyQueue_.size(); ++i) DestroyComponentNow(componentDestroyQueue_[i]);
  componentDestroyQueue_.clear();
  for (size_t i = 0; i < destroyQueue_.size(); ++i)
    if (destroyQueue_[i]->alive()) DestroyNow(destroyQueue_[i]);
  destroyQueue_.clear();
  // Comes after the destroys and before compaction, so the old scene's memory is freed in this
  // same frame. A load that is held back shows a progress of 0.9.
  if (!scenes.pending_.empty() && !scenes.loadsHeld_ &&
      (!scenes.pendingOp_ || scenes.pendingOp_->allowSceneActivation))
    LoadPendingScene();
  else if (scenes.pendingOp_)
    scenes.pendingOp_->progress = 0.9f;
  input.EndFrame();
  if (needsCompaction_) {
    SweepRoutines();
    // These entries point at components and the test reads the owner, so they have to go before
    // any component is freed.
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [](const InvokeEntry& e) { return e.cancelled || e.owner->destroyed_; }),
                   invokes_.end());
    // Destroyed components left the frame's lists when they died; what is left costs what died, not what lives.
    std::erase_if(startQueue_, [](const Component* c) { return c->destroyed_; });
    // Destroyed components on surviving objects, before dead objects (which may be among them) are freed.
    for (GameObject* o : componentOwners_)
      if (o->alive())
        o->components_.erase(
            std::remove_if(o->components_.begin(), o->components_.end(),
                           [](const std::unique_ptr<Component>& c) { return c->destroyed_; }),
            o->components_.end());
    componentOwners_.clear();
    for (uint64_t serial : deadObjects_) objects_.Take(serial);  // frees it, children first
    deadObjects_.clear();
    // Slots move here, when no walk is under way that relies on their indexes.
    objects_.CloseUpHoles();
    for (OrderedList<Component*>* list : {&behaviours_, &fixedUpdaters_, &updaters_, &lateUpdaters_})
      list->CloseUpHoles();
    needsCompaction_ = false;
  }
}

void World::LoadPendingScene() {
  const std::string name = scenes.pending_;
  auto op = scenes.pendingOp_;
  // Cleared before the builder runs, so a load requested by it or by an Awake stays pending for a
  // later EndFrame.
  scenes.pending_.clear();
  scenes.pendingOp_.reset();
  auto it = scenes.builders_.find(name);
  if (it == scenes.builders_.end()) {
    log.Info("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
    return;
  }
  const auto started = std::chrono::steady_clock::now();
  if (sceneLoadObserver) sceneLoadObserver(SceneLoadPhase::Unloading, name);
  for (GameObject* root : RootObjects())
    if (!root->persistent_) DestroyNow(root);
  needsCompaction_ = true;
  scenes.active_ = name;
  if (sceneLoadObserver) sceneLoadObserver(SceneLoadPhase::Building, name);
  // The scope holds back every Awake until the whole scene is built, so they can find objects
  // created later in it.
  BeginBuild();
  it->second(*this);
  EndBuild();
  ++scenes.loads_;
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  log.Debug("Scene '" + name + "' unloaded and built in " + std::to_string(int(std::lround(ms))) + " ms");
  // Reported as done only after the new scene's Awake and OnEnable hooks have run.
  if (op) {
    op->progress = 1.0f;
    op->isDone = true;
  }
}

}  // namespace eng
