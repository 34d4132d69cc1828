#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/OrderedList.h"
#include "engine/core/Prefab.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace eng {

class KeyValueStore;

// Owns every object of the running game and services the frame phases that the Engine calls in order:
//   BeginFrame -> (TakeFixedStep, RunFixedUpdate, physics)* -> RunUpdate -> RunRoutines
//   -> RunLateUpdate -> [render] -> RunEndOfFrame -> EndFrame (destroys, scene load).
// Updates walk the lists as they stood when the walk began: what is created mid-frame first updates next frame.
class World {
 public:
  explicit World(uint32_t seed = 1);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Time time;
  Random random;
  Log log;
  Input input;
  SceneManager scenes;
  MainThreadQueue mainThread;  // worker threads post here; the engine drains it after input

  // Nothing of this world is ever drawn or heard (a replay verified by the rules alone): components may
  // leave out what only shows (poses, spins, captions), never anything the rules or a run's digest read.
  bool unseen = false;

  KeyValueStore& prefs() const { return *prefs_; }
  void SetPrefs(KeyValueStore* store) { prefs_ = store; }

  // Objects.
  GameObject* CreateObject(const std::string& name, Transform* parent = nullptr);
  GameObject* Instantiate(const PrefabPtr& prefab, Transform* parent = nullptr);
  void Destroy(GameObject* object);  // at the end of the frame
  void Destroy(Component* component);
  void DontDestroyOnLoad(GameObject* object);
  // Lookups over active objects (as a phone engine's Find does).
  GameObject* Find(const std::string& name) const;
  GameObject* FindWithTag(const std::string& tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (const auto& e : objects_)
      if (const GameObject* o = e.item.get();
          o && !o->destroyed_ && (includeInactive || o->activeInHierarchy_))
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    FindObjectsOfType(out, includeInactive);
    return out;
  }
  // The same into `out` (emptied first), which keeps its capacity from call to call.
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
    out.clear();
    for (const auto& e : objects_)
      if (const GameObject* o = e.item.get();
          o && !o->destroyed_ && (includeInactive || o->activeInHierarchy_))
        o->GetComponents(out);
  }
  std::vector<GameObject*> RootObjects() const;
  size_t objectCount() const { return objects_.count(); }

  // Inside a build scope Awake/OnEnable wait until the outermost scope ends.
  void BeginBuild() { ++buildDepth_; }
  void EndBuild();

  // Services any subsystem may publish for components (physics world, event system, ...).
  template <class T>
  void SetService(T* service) {
    const size_t slot = TypeSlot<T>();
    if (slot >= services_.size()) services_.resize(slot + 1, nullptr);
    services_[slot] = service;
  }
  template <class T>
  T* GetService() const {
    const size_t slot = TypeSlot<T>();
    return slot < services_.size() ? static_cast<T*>(services_[slot]) : nullptr;
  }

  // Values the game keeps for as long as this world lives, one set per world (never per process, so sessions in
  // one process never see each other's): made on first use, a T with its own defaults.
  template <class T>
  T& Owned() {
    const size_t index = TypeSlot<T>();
    if (index >= owned_.size()) owned_.resize(index + 1);
    std::shared_ptr<void>& slot = owned_[index];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }

  // Frame phases, in order.
  void BeginFrame(float realSeconds);
  bool TakeFixedStep();  // true while another 0.02 s step is due; sets deltaTime to the fixed step
  void EndFixedSteps();
  // How far this frame is into the next fixed step, 0 to 1: the scaled time left after the steps taken.
  float FixedStepFraction() const;
  void RunFixedUpdate();
  void RunUpdate();    // Start for newly enabled components, then every Update
  void RunRoutines();  // routines and delayed calls whose time has come
  void RunLateUpdate();
  void RunEndOfFrame();
  void EndFrame();
  // The application's pause and focus changes, sent to every active component.
  void SendApplicationPause(bool paused);
  void SendApplicationFocus(bool focused);

  // Routines and delayed calls (used through Component).
  void StartRoutine(Component* owner, Routine routine);
  void StopRoutines(Component* owner);
  void AddInvoke(Component* owner, std::function<void()> fn, float seconds);
  void CancelInvokes(Component* owner);
  bool HasInvokes(const Component* owner) const;
  size_t routineCount() const;

  // Told of a scene load at the end of a frame: before the old scene goes (Unloading) and once it has gone,
  // before the new one is built (Building). A replay starts and ends its runs here.
  enum class SceneLoadPhase { Unloading, Building };
  std::function<void(SceneLoadPhase, const std::string& scene)> sceneLoadObserver;

  // The world clock and the time of fixed steps not taken yet, as a whole (a replay starts from it).
  struct ClockState {
    Time time;
    double fixedAccumulator = 0;
  };
  ClockState clockState() const { return {time, fixedAccumulator_}; }
  void SetClockState(const ClockState& c) {
    time = c.time;
    fixedAccumulator_ = c.fixedAccumulator;
  }

  // Immediate teardown of everything, including kept objects (tests, shutdown).
  void Clear();

 private:
  // A number of its own for each type asked for (services, owned values), the same in every world.
  static size_t NextTypeSlot();
  template <class T>
  static size_t TypeSlot() {
    static const size_t slot = NextTypeSlot();
    return slot;
  }

  friend class GameObject;
  friend class Component;
  struct RoutineEntry {
    Component* owner;
    Routine::Handle handle;
    double deadline = 0;
    long eligibleFrame = 0;
    bool dead = false;
    bool running = false;
  };
  struct InvokeEntry {
    Component* owner;
    double due;
    std::function<void()> fn;
    bool cancelled = false;
  };

  void Activated(GameObject* o);    // lifecycle for an object that became active in hierarchy
  void Deactivated(GameObject* o);  // ... inactive
  void EnableComponent(Component* c);
  void DisableComponent(Component* c);
  void Register(Component* c);
  void Unregister(const Component* c);  // out of the frame's lists, once destroyed
  void Schedule(RoutineEntry& e);
  void Resume(size_t index);
  void SweepRoutines();
  void DestroyNow(GameObject* o);
  void DestroyComponentNow(Component* c);
  void LoadPendingScene();
  template <class Call>
  void Walk(const OrderedList<Component*>& list, Call call);

  KeyValueStore* prefs_ = nullptr;
  // Every object in creation order, under its creation number; freed at the end of the frame it died in.
  OrderedList<std::unique_ptr<GameObject>> objects_;
  std::vector<uint64_t> deadObjects_;   // creation numbers of objects destroyed since the last compaction
  uint64_t created_ = 0;                // objects created so far
  OrderedList<Component*> behaviours_;  // every live component, in registration order (the key)
  // Subsets of behaviours_: not started yet, and in the same order those whose class has the hook.
  std::vector<Component*> startQueue_;  // enabled and not yet started
  std::vector<Component*> starting_;
  uint64_t registered_ = 0;  // components added so far: their start order
  OrderedList<Component*> fixedUpdaters_;
  OrderedList<Component*> updaters_;
  OrderedList<Component*> lateUpdaters_;
  std::vector<GameObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  std::vector<GameObject*> componentOwners_;  // objects that lost a component since the last compaction
  std::vector<GameObject*> built_;            // created inside the current build scope
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::vector<InvokeEntry> invokes_;
  std::vector<InvokeEntry> invokesDue_;
  // Services and owned values by their type's slot: looked up every step by many components, so no search.
  std::vector<void*> services_;
  std::vector<std::shared_ptr<void>> owned_;
  double fixedAccumulator_ = 0;
  float frameDelta_ = 0;
  int buildDepth_ = 0;
  bool inEndOfFrame_ = false;
  bool needsCompaction_ = false;
};

}  // namespace eng
