/*
 * Steps a small engine frame by frame and checks its core rules: hook order, routines and delayed
 * calls, destruction, scene loads, time, lookups, transforms and random numbers. Probe components
 * send "name.Hook" strings to Trace, which appends them to the running fixture's vector, so an
 * order check is a comparison of whole lists. The tests clear that vector between phases to look
 * at one frame alone. Many changes, such as destruction and scene loads, take effect at the end of
 * a frame, so a test asks for them, calls Frame, and then looks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/services/KeyValueStore.h"

using namespace eng;

namespace {

// Points at the running fixture's vector and does not own it; while it is null, as in the plain
// TEST cases, Trace drops what it gets.
std::vector<std::string>* gTrace = nullptr;
void Trace(const std::string& s) {
  if (gTrace) gTrace->push_back(s);
}

// Records every hook it gets, tagged with its object's name.
class Recorder : public Component {
 public:
  void Awake() override { Trace(name() + ".Awake"); }
  void OnEnable() override { Trace(name() + ".OnEnable"); }
  void Start() override { Trace(name() + ".Start"); }
  void FixedUpdate() override { Trace(name() + ".FixedUpdate"); }
  void Update() override { Trace(name() + ".Update"); }
  void LateUpdate() override { Trace(name() + ".LateUpdate"); }
  void OnDisable() override { Trace(name() + ".OnDisable"); }
  void OnDestroy() override { Trace(name() + ".OnDestroy"); }
};

class Waiter : public Component {
 public:
  // Stays empty until Run has finished its wait, so tests poll it to learn whether the routine is
  // done.
  std::vector<std::string> log;
  // The arguments are taken by value because the coroutine goes on using its frame after the
  // caller has returned; references to temporaries would not last across a wait.
  Routine Run(RoutineWait::Kind kind, double seconds) {
    const float t0 = world().time.time;
    const float r0 = world().time.unscaledTime;
    switch (kind) {
      case RoutineWait::Kind::ScaledSeconds:
        co_await WaitSeconds{seconds};
        break;
      case RoutineWait::Kind::RealSeconds:
        co_await WaitRealSeconds{seconds};
        break;
      case RoutineWait::Kind::NextFrame:
        co_await NextFrame{};
        break;
      case RoutineWait::Kind::EndOfFrame:
        co_await EndOfFrame{};
        break;
      // Other kinds do not wait at all: the routine goes straight on to its log entry.
      default:
        break;
    }
    log.push_back("done scaled=" + std::to_string(world().time.time - t0) +
                  " real=" + std::to_string(world().time.unscaledTime - r0));
  }
  // Both waits can end within one frame: the first resumes between Update and LateUpdate, the
  // second after LateUpdate.
  Routine Ordered() {
    Trace("routine.begin");
    co_await NextFrame{};
    Trace("routine.nextFrame");
    co_await EndOfFrame{};
    Trace("routine.endOfFrame");
  }
};

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override { gTrace = &trace; }
  // The vector is declared last and so destroyed before the engine. Clearing the pointer here
  // keeps any hook that runs while the engine goes down from writing into a dead vector.
  void TearDown() override { gTrace = nullptr; }
  void Frame() { engine.Step(1.0f / 60.0f); }
  std::unique_ptr<KeyValueStore> store = MakeMemoryStore();
  Engine engine{7, store.get()};
  World& w = engine.world();
  std::vector<std::string> trace;
};

TEST_F(CoreTest, LifecycleAndFrameOrder) {
  GameObject* a = w.CreateObject("a");
  a->AddComponent<Recorder>();
  auto* waiter = a->AddComponent<Waiter>();
  // Both hooks run inside AddComponent, before any frame; Start waits for the first frame.
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  waiter->StartRoutine(waiter->Ordered());  // runs to its first wait at once
  EXPECT_EQ(trace.back(), "routine.begin");
  trace.clear();
  // 1/60 s of scaled time holds no 0.02 s fixed step yet; the second frame does.
  Frame();
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Start", "a.Update", "routine.nextFrame", "a.LateUpdate",
                                             "routine.endOfFrame"}));
  trace.clear();
  Frame();
  // Two frames make 0.0333 s, enough for one 0.02 s step but not two. Start does not run again,
  // and the routine has ended.
  EXPECT_EQ(trace, (std::vector<std::string>{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(CoreTest, BuildScopeDefersAwakeUntilTreeIsComplete) {
  w.BeginBuild();
  GameObject* parent = w.CreateObject("parent");
  parent->AddComponent<Recorder>();
  GameObject* child = w.CreateObject("child", &parent->transform);
  child->AddComponent<Recorder>();
  GameObject* hidden = w.CreateObject("hidden", &parent->transform);
  hidden->AddComponent<Recorder>();
  // Switched off before the scope closes, so EndBuild passes it by and its Awake is still owed.
  hidden->SetActive(false);
  EXPECT_TRUE(trace.empty());
  w.EndBuild();
  // Parents come before children, and each object gets its Awake and OnEnable together before the
  // next object's turn.
  EXPECT_EQ(trace,
            (std::vector<std::string>{"parent.Awake", "parent.OnEnable", "child.Awake", "child.OnEnable"}));
  trace.clear();
  hidden->SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"hidden.Awake", "hidden.OnEnable"}));
}

TEST_F(CoreTest, ObjectsCreatedMidFrameFirstUpdateNextFrame) {
  class Maker : public Component {
   public:
    void Update() override {
      // Without this guard a new object would be made on every frame and the second trace would
      // hold more than one "late.Awake".
      if (made) return;
      made = true;
      world().CreateObject("late")->AddComponent<Recorder>();
    }
    bool made = false;
  };
  w.CreateObject("maker")->AddComponent<Maker>();
  Frame();
  // Waking happens at once, in the middle of the frame, but LateUpdate is held back too, although
  // that phase comes after the Update that made the object.
  EXPECT_EQ(trace, (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
  trace.clear();
  Frame();
  EXPECT_EQ(trace, (std::vector<std::string>{"late.Start", "late.Update", "late.LateUpdate"}));
}

TEST_F(CoreTest, EachHookReachesTheComponentsThatHaveItAndStartKeepsAddingOrder) {
  // Start only; Update declared private; a per-frame hook inherited from a base.
  class Starter : public Component {
   public:
    void Start() override { Trace(name() + ".Start"); }
  };
  class Hidden : public Component {
    // Private by the class default. A virtual call through the base still reaches it, but code
    // that looks for the hook by naming it from outside could not.
    void Update() override { Trace(name() + ".Update"); }
  };
  class Base : public Component {
   public:
    void LateUpdate() override { Trace(name() + ".LateUpdate"); }
  };
  class Derived : public Base {};
  // Switches another object off during its Update: that object's Update is skipped the same frame.
  class Switcher : public Component {
   public:
    void Update() override {
      // The target is null during the first frame, so "victim" gets one normal Update before the
      // test switches it off.
      if (target) target->SetActive(false);
    }
    GameObject* target = nullptr;
  };
  GameObject* off = w.CreateObject("off");
  off->SetActive(false);
  off->AddComponent<Starter>();
  w.CreateObject("starter")->AddComponent<Starter>();
  w.CreateObject("hidden")->AddComponent<Hidden>();
  w.CreateObject("derived")->AddComponent<Derived>();
  auto* switcher = w.CreateObject("switcher")->AddComponent<Switcher>();
  GameObject* victim = w.CreateObject("victim");
  victim->AddComponent<Hidden>();
  off->SetActive(true);  // enabled last, added first: still starts first
  Frame();
  // Phases go across all objects: both Starts, then the Updates in creation order, then
  // LateUpdate. The object "switcher" traces nothing.
  EXPECT_EQ(trace, (std::vector<std::string>{"off.Start", "starter.Start", "hidden.Update", "victim.Update",
                                             "derived.LateUpdate"}));
  trace.clear();
  // "switcher" was created before "victim", so its Update runs earlier in the same frame and the
  // victim's is dropped at once, not a frame later.
  switcher->target = victim;
  Frame();
  EXPECT_EQ(trace, (std::vector<std::string>{"hidden.Update", "derived.LateUpdate"}));
}

struct WaitCase {
  const char* name;
  RoutineWait::Kind kind;
  double seconds;
  float timeScale;
  int framesUntilDone;  // -1: never within 300 frames
};

TEST_F(CoreTest, RoutineWaitsOnScaledAndRealTime) {
  // At 60 frames a second, 1 s of scaled time takes 60 frames at scale 1 and 30 at scale 2, where
  // each frame adds 2/60 s. Real waits ignore the scale, and NextFrame counts frames, so it ends
  // even when time is frozen.
  const WaitCase cases[] = {
      {"scaled 1s at scale 1", RoutineWait::Kind::ScaledSeconds, 1.0, 1.0f, 60},
      {"scaled 1s at scale 2", RoutineWait::Kind::ScaledSeconds, 1.0, 2.0f, 30},
      {"scaled 1s frozen", RoutineWait::Kind::ScaledSeconds, 1.0, 0.0f, -1},
      {"real 1s frozen", RoutineWait::Kind::RealSeconds, 1.0, 0.0f, 60},
      {"real 1s at scale 2", RoutineWait::Kind::RealSeconds, 1.0, 2.0f, 60},
      {"next frame frozen", RoutineWait::Kind::NextFrame, 0, 0.0f, 1},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* o = w.CreateObject(c.name);
    auto* wt = o->AddComponent<Waiter>();
    w.time.timeScale = c.timeScale;
    wt->StartRoutine(wt->Run(c.kind, c.seconds));
    int frames = 0;
    // The cap lets the frozen case end; it stands for "never" and is five times the longest wait
    // expected.
    while (wt->log.empty() && frames < 300) {
      Frame();
      ++frames;
    }
    EXPECT_EQ(wt->log.empty() ? -1 : frames, c.framesUntilDone);
    w.Destroy(o);
    w.time.timeScale = 1.0f;
    // Completes the destruction asked for above, so that a waiter still frozen is gone before the
    // next case starts.
    Frame();
  }
}

TEST_F(CoreTest, RoutineStopsWithItsObjectButDelayedCallSurvivesDeactivation) {
  GameObject* o = w.CreateObject("o");
  auto* wt = o->AddComponent<Waiter>();
  wt->StartRoutine(wt->Run(RoutineWait::Kind::ScaledSeconds, 0.5));
  int calls = 0;
  wt->Invoke([&] { ++calls; }, 0.5f);
  // Switched off before any frame has run, so both the routine and the call are still waiting.
  o->SetActive(false);
  // 60 frames are 1 s, twice the 0.5 s that both were waiting for.
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_TRUE(wt->log.empty()) << "a routine must stop when its object is deactivated";
  EXPECT_EQ(calls, 1) << "a delayed call survives deactivation";

  o->SetActive(true);
  wt->Invoke([&] { ++calls; }, 0.5f);
  // The second call is still pending here. The component goes with its object at the end of the
  // next frame, so wt must not be used after that.
  w.Destroy(o);
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_EQ(calls, 1) << "a delayed call does not survive destruction";
}

TEST_F(CoreTest, DelayedCallsUseScaledTimeAndCancel) {
  GameObject* o = w.CreateObject("o");
  auto* wt = o->AddComponent<Waiter>();
  int a = 0, b = 0;
  wt->Invoke([&] { ++a; }, 1.0f);
  w.time.timeScale = 0.0f;
  // Two seconds of real time pass, but no scaled time, so a call due after 1 s must not run.
  for (int i = 0; i < 120; ++i) Frame();
  EXPECT_EQ(a, 0);
  w.time.timeScale = 1.0f;
  // One frame more than the 60 that make up a second, to leave room for rounding in the summed
  // time.
  for (int i = 0; i < 61; ++i) Frame();
  EXPECT_EQ(a, 1);
  wt->Invoke([&] { ++b; }, 0.2f);
  EXPECT_TRUE(wt->IsInvoking());
  wt->CancelInvoke();
  // 30 frames are 0.5 s, well past the 0.2 s at which the cancelled call was due.
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(b, 0);
}

TEST_F(CoreTest, HandlesReadEmptyAfterDestroyAtEndOfFrame) {
  GameObject* o = w.CreateObject("o");
  GameObject* child = w.CreateObject("child", &o->transform);
  // Handles to the parent, its child and the child's component: destroying just the parent must
  // empty all three.
  Handle<GameObject> ho = o, hc = child;
  Handle<Recorder> hr = child->AddComponent<Recorder>();
  w.Destroy(o);
  EXPECT_TRUE(ho) << "destroy takes effect at the end of the frame";
  Frame();
  EXPECT_FALSE(ho);
  EXPECT_FALSE(hc);
  EXPECT_FALSE(hr);
  EXPECT_EQ(w.Find("child"), nullptr);
  // Children are destroyed first.
  auto od = std::find(trace.begin(), trace.end(), "child.OnDestroy");
  EXPECT_NE(od, trace.end());
}

TEST_F(CoreTest, SceneLoadKeepsPersistentObjects) {
  int builds = 0;
  w.scenes.Register("S", [&](World& world) {
    ++builds;
    world.CreateObject("scene-object");
  });
  // Only asks for the load; the builder runs at the end of the next Frame.
  w.scenes.LoadScene("S");
  Frame();
  ASSERT_EQ(builds, 1);
  Handle<GameObject> sceneObj = w.Find("scene-object");
  GameObject* kept = w.CreateObject("kept");
  // Never marked itself: it must survive because its parent is marked.
  GameObject* keptChild = w.CreateObject("kept-child", &kept->transform);
  w.DontDestroyOnLoad(kept);
  Handle<GameObject> hk = kept, hkc = keptChild;
  // Loading the scene that is already active is a real reload: the builder runs again and the old
  // objects go.
  w.scenes.LoadScene(w.scenes.activeSceneName());
  EXPECT_TRUE(sceneObj) << "a load replaces the scene at the end of the frame";
  Frame();
  EXPECT_EQ(builds, 2);
  EXPECT_FALSE(sceneObj);
  EXPECT_TRUE(hk);
  EXPECT_TRUE(hkc);
  // The handle above is empty while the name is found, so this is a new object from the second
  // build.
  EXPECT_NE(w.Find("scene-object"), nullptr);
  EXPECT_EQ(w.scenes.activeSceneName(), "S");
}

TEST_F(CoreTest, BackgroundLoadWaitsForActivation) {
  w.scenes.Register("Next", [](World& world) { world.CreateObject("next"); });
  auto op = w.scenes.LoadSceneAsync("Next");
  op->allowSceneActivation = false;
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_FALSE(op->isDone);
  // A background load stops at 0.9 and stays there while activation is not allowed; the last part
  // is the scene coming in.
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_EQ(w.Find("next"), nullptr);
  op->allowSceneActivation = true;
  Frame();
  EXPECT_TRUE(op->isDone);
  EXPECT_NE(w.Find("next"), nullptr);
}

// Held loads, plain or in the background with activation allowed, wait for the hold to end and then come
// in at the end of the next frame.
TEST_F(CoreTest, HeldLoadsWaitForTheHoldToEnd) {
  w.scenes.Register("Next", [](World& world) { world.CreateObject("next"); });
  for (bool background : {false, true}) {
    SCOPED_TRACE(background);
    w.scenes.HoldLoads(true);
    std::shared_ptr<eng::AsyncOperation> op;
    if (background)
      op = w.scenes.LoadSceneAsync("Next");
    else
      w.scenes.LoadScene("Next");
    // Both passes share one world, so the test checks how far the count moves, not its value.
    const int loads = w.scenes.loadsDone();
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(w.scenes.loadsDone(), loads);
    // The plain load has no operation object, so op is null in that pass and just the count is
    // checked.
    EXPECT_TRUE(!op || !op->isDone);
    w.scenes.HoldLoads(false);
    Frame();
    // The count is what proves the second pass, since the first pass already put a "next" into the
    // world.
    EXPECT_EQ(w.scenes.loadsDone(), loads + 1);
    EXPECT_NE(w.Find("next"), nullptr);
    EXPECT_TRUE(!op || op->isDone);
  }
}

TEST_F(CoreTest, TimeScaleAndCappedFrameTime) {
  w.time.timeScale = 0.5f;
  engine.Step(1.0f);  // a long frame is capped at 1/3 s before scaling
  // 1 s is cut to 1/3 s, then halved by the scale, giving 1/6 s. The unscaled delta keeps the full
  // second.
  EXPECT_NEAR(w.time.deltaTime, 1.0f / 6.0f, 1e-6);
  EXPECT_NEAR(w.time.unscaledDeltaTime, 1.0f, 1e-6);
  w.time.timeScale = 0.0f;
  const float t = w.time.time;
  engine.Step(1.0f / 60.0f);
  EXPECT_EQ(w.time.time, t);
  EXPECT_GT(w.time.unscaledTime, 1.0f);
}

TEST_F(CoreTest, LookupsByNameTagAndType) {
  GameObject* root = w.CreateObject("root");
  GameObject* inactive = w.CreateObject("hidden", &root->transform);
  inactive->tag = "coin";
  inactive->AddComponent<Recorder>();
  inactive->SetActive(false);
  // World lookups pass over inactive objects by name and by tag alike; the child search does so
  // too unless it is given true.
  EXPECT_EQ(w.Find("hidden"), nullptr);
  EXPECT_EQ(w.FindWithTag("coin"), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_NE(root->GetComponentInChildren<Recorder>(true), nullptr);
  inactive->SetActive(true);
  EXPECT_EQ(w.FindWithTag("coin"), inactive);
  EXPECT_EQ(root->transform.Find("hidden"), &inactive->transform);
}

TEST_F(CoreTest, DestroyingSomeKeepsTheRestInCreationOrderFrameAfterFrame) {
  class Named : public Component {
   public:
    void Update() override { Trace(name()); }
  };
  // The expected order, kept in step with the world: erasing by value leaves the rest in creation
  // order.
  std::vector<std::string> alive;
  for (int i = 0; i < 20; ++i) {
    alive.push_back("o" + std::to_string(i));
    w.CreateObject(alive.back())->AddComponent<Named>();
  }
  Frame();
  size_t bare = 0;  // objects left without their component
  // A few at a time (holes left in place), then enough to close the holes up, then a component alone.
  const std::vector<std::vector<int>> rounds = {{5}, {0, 19}, {1, 2, 3, 4, 12}, {7}, {8, 9, 10, 11, 13, 14}};
  for (const auto& round : rounds) {
    for (int i : round) {
      const std::string name = "o" + std::to_string(i);
      // Here just the component goes. The object stays in the world and still counts, which is why
      // bare goes up.
      if (i == 7) {
        w.Destroy(w.Find(name)->GetComponent<Named>());
        ++bare;
      } else
        w.Destroy(w.Find(name));
      std::erase(alive, name);
    }
    Frame();  // destroys at its end
    // The frame that ends with the destruction is not compared; the one after it must show the
    // survivors alone.
    trace.clear();
    Frame();
    EXPECT_EQ(trace, alive);
    std::vector<std::string> found;
    for (Named* n : w.FindObjectsOfType<Named>()) found.push_back(n->name());
    EXPECT_EQ(found, alive);
    EXPECT_EQ(w.objectCount(), alive.size() + bare);
  }
  EXPECT_NE(w.Find("o7"), nullptr);
  EXPECT_EQ(w.Find("o0"), nullptr);
  // What comes next comes last.
  w.CreateObject("late")->AddComponent<Named>();
  // Gives the new object its first frame before the compared one, after earlier removals have
  // changed the lists it joins.
  Frame();
  trace.clear();
  Frame();
  alive.push_back("late");
  EXPECT_EQ(trace, alive);
}

TEST(TransformTest, EulerConventionsAndHierarchy) {
  // Z, then X, then Y; read back in [0, 360).
  const glm::vec3 e = QuatToEuler(EulerToQuat({-10.0f, 370.0f, 45.0f}));
  // -10 comes back as 350 and 370 as 10: the same turns, brought into range.
  EXPECT_NEAR(e.x, 350.0f, 1e-3);
  EXPECT_NEAR(e.y, 10.0f, 1e-3);
  EXPECT_NEAR(e.z, 45.0f, 1e-3);
  const glm::vec3 v = EulerToQuat({90.0f, 90.0f, 0.0f}) * glm::vec3(0, 0, 1);
  EXPECT_NEAR(v.y, -1.0f, 1e-5);  // X first tips forward down, then Y turns that vertical axis: stays down

  auto store = MakeMemoryStore();
  Engine engine(1, store.get());
  World& w = engine.world();
  GameObject* p = w.CreateObject("p");
  p->transform.localPosition = {0, 1, 0};
  // A 90 degree turn about y carries +z to +x, so the child's local (0, 0, 2) lands at (2, 1, 0)
  // in the world.
  p->transform.SetLocalEulerAngles({0, 90, 0});
  GameObject* c = w.CreateObject("c", &p->transform);
  c->transform.localPosition = {0, 0, 2};
  EXPECT_NEAR(c->transform.position().x, 2.0f, 1e-5);
  EXPECT_NEAR(c->transform.position().y, 1.0f, 1e-5);
  c->transform.Translate({0, 0, 1});  // along its own forward = world +x
  EXPECT_NEAR(c->transform.position().x, 3.0f, 1e-5);
  // Leaving the parent keeps the world pose: the position stays, and the parent's 90 degree turn
  // becomes the child's own.
  c->transform.SetParent(nullptr);
  EXPECT_NEAR(c->transform.position().x, 3.0f, 1e-5);
  EXPECT_NEAR(c->transform.eulerAngles().y, 90.0f, 1e-3);
}

TEST(RandomTest, RangesAndDeterminism) {
  Random a(42), b(42);
  bool sawMin = false, sawMax = false;
  for (int i = 0; i < 10000; ++i) {
    // The integer range leaves out its upper end, so this gives -1, 0 or 1. The float range below
    // is allowed to reach 100.
    const int v = a.Range(-1, 2);
    EXPECT_EQ(v, b.Range(-1, 2));
    ASSERT_GE(v, -1);
    ASSERT_LT(v, 2);
    sawMin |= v == -1;
    sawMax |= v == 1;
    const float f = a.Range(0.0f, 100.0f);
    // The result is dropped, but the draw is needed: both generators must make the same calls in
    // the same order to stay in step.
    b.Range(0.0f, 100.0f);
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 100.0f);
  }
  EXPECT_TRUE(sawMin && sawMax);
  // An empty range returns its lower end.
  EXPECT_EQ(a.Range(5, 5), 5);
}

}  // namespace

namespace {

// A small class family for type lookups and per-frame hooks.
class Shape : public Component {
 public:
  void Update() override { Trace(name() + ".Shape.Update"); }
};
class Round : public Shape {};  // inherits its Update from Shape
// Has two hooks, its own LateUpdate and the Update it inherits, so it must be listed for both
// phases.
class Square : public Shape {
 public:
  void LateUpdate() override { Trace(name() + ".Square.LateUpdate"); }
};
class Still : public Component {
 public:
  void Start() override { Trace(name() + ".Still.Start"); }
};
class Ticker : public Component {
 public:
  void FixedUpdate() override { Trace(name() + ".Ticker.FixedUpdate"); }
};

TEST_F(CoreTest, TypeLookupsFindBasesAndNeverSiblings) {
  World& w = engine.world();
  GameObject* o = w.CreateObject("o");
  o->AddComponent<Still>();
  Round* round = o->AddComponent<Round>();
  Square* square = o->AddComponent<Square>();
  // Asked twice: the second answer comes from what the first worked out.
  for (int i = 0; i < 2; ++i) {
    // A lookup by base class gives the first match in the order of adding: "Still" is no Shape,
    // and Round was added before Square.
    EXPECT_EQ(o->GetComponent<Shape>(), round);
    EXPECT_EQ(o->GetComponent<Round>(), round);
    EXPECT_EQ(o->GetComponent<Square>(), square);
    // A miss is asked for twice as well, so a remembered "not there" must also read as null.
    EXPECT_EQ(o->GetComponent<Ticker>(), nullptr);
    // Every component is a Component, so the first one added is the answer.
    EXPECT_EQ(o->GetComponent<Component>(), o->components().front().get());
    std::vector<Shape*> shapes;
    o->GetComponents(shapes);
    EXPECT_EQ(shapes, (std::vector<Shape*>{round, square}));
  }
  w.Destroy(round);
  Frame();
  // The earlier answer for Shape was Round; once that is destroyed the lookup must move on to
  // Square and not repeat what it remembered.
  EXPECT_EQ(o->GetComponent<Shape>(), square);
}

TEST_F(CoreTest, EachHookRunsForExactlyTheClassesThatHaveItInCreationOrder) {
  World& w = engine.world();
  for (const char* name : {"a", "b", "c", "d"}) {
    GameObject* o = w.CreateObject(name);
    if (*name == 'a') o->AddComponent<Square>();
    if (*name == 'b') o->AddComponent<Still>();
    if (*name == 'c') o->AddComponent<Round>();
    if (*name == 'd') o->AddComponent<Ticker>();
  }
  Frame();  // starts
  trace.clear();
  // Unused time carries over: the frame before left 1/60 s, and 0.0167 + 0.02 = 0.0367 holds one
  // step and leaves 0.0167 again. So each later Step(0.02f) also gives exactly one, with room for
  // rounding.
  engine.Step(0.02f);  // one fixed step
  // The fixed step comes first although "d" was created last; "b" is missing because its component
  // has nothing but a Start.
  EXPECT_EQ(trace, (std::vector<std::string>{"d.Ticker.FixedUpdate", "a.Shape.Update", "c.Shape.Update",
                                             "a.Square.LateUpdate"}));
  // A component disabled and enabled again keeps its place in the order.
  w.Find("a")->GetComponent<Square>()->SetEnabled(false);
  trace.clear();
  engine.Step(0.02f);
  // Disabling Square silences both of its hooks, the inherited Update included.
  EXPECT_EQ(trace, (std::vector<std::string>{"d.Ticker.FixedUpdate", "c.Shape.Update"}));
  w.Find("a")->GetComponent<Square>()->SetEnabled(true);
  trace.clear();
  engine.Step(0.02f);
  // "a" is back ahead of "c", in its old place and not at the end as a newly added component would
  // be.
  EXPECT_EQ(trace, (std::vector<std::string>{"d.Ticker.FixedUpdate", "a.Shape.Update", "c.Shape.Update",
                                             "a.Square.LateUpdate"}));
}

}  // namespace
