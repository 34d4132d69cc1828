#pragma once
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/runner/RunTally.h"
#include "game/runner/Stopwatch.h"

namespace game {

class Shape;
class Body;
class Car;
class Plane;
class Tank;
class FollowCamera;
class UIManager;
class GameManager;
class CircularTimer;
class AudioManager;
class Locker;
class AdManager;
class ACVManager;

// The runner's tunables, read by the runner and by other parts of the game.
struct RunnerConstants {
  static constexpr float ColumnWidth = 1.2f;        // distance between column centres
  static constexpr float ColumnChangeTime = 0.16f;  // seconds, base duration of a column change
  static constexpr float JumpMinTime = 1.0f;        // shortest time a jump counts as running
  static constexpr float SlideTime = 0.75f;         // seconds
  static constexpr float BaseSpeed = 28.0f;         // world speed on foot
  static constexpr float PowerDuration = 6.0f;      // vehicle form, seconds
  static constexpr float JumpForce = 7500.0f;
  static constexpr int FirstLaunchHearts = 1;
  static constexpr float FrontFallHalfWidth = 0.25f;
  static constexpr float DeathPanelDelay = 3.0f;    // seconds of game time
  static constexpr float TimeScaleGrowth = 0.001f;  // per real second
  static constexpr float MaxTimeScale = 1.4f;
  static constexpr const char* AutoKey = "auto";
};

// The runner. It never moves forward: the track scrolls towards it at the world speed it writes
// each frame. It changes column, jumps under gravity, slides, counts the run's distance, takes
// contacts and pickups, turns into vehicles, dies and continues.
class Norrik : public eng::Component {
 public:
  // Scene-set.
  eng::Handle<Body> body;
  eng::Handle<Car> car;
  eng::Handle<Plane> plane;
  eng::Handle<Tank> tank;
  eng::Handle<eng::GameObject> land, globe;
  eng::Handle<AudioManager> audioManager;
  eng::Handle<FollowCamera> followCamera;
  eng::Handle<UIManager> uiManager;
  eng::Handle<eng::GameObject> superPowerIndicator;
  eng::Handle<Locker> locker;
  eng::Handle<eng::GameObject> curvedWorld;
  std::vector<eng::Handle<eng::AudioSource>> audioSources;
  eng::Handle<AdManager> adManager;
  eng::Handle<CircularTimer> circularTimer;
  eng::Handle<GameManager> gameManager;
  float currentSpeedIncrease = 0.0f;

  // State.
  int currentLine = 0;  // -1 left, 0 middle, 1 right
  eng::Handle<Shape> currentShape;
  float lastTimeScale = 1.0f;
  eng::Handle<eng::Animator> runnerAnimator;
  Stopwatch runStartWatch, powerWatch, jumpWatch, slideWatch, leftWatch, rightWatch;
  Stopwatch* moveWatch = &ownMoveWatch_;  // refers to leftWatch or rightWatch after the first move
  bool dead = true, runStarted = false, grounded = true, backFlip = false;
  float bestMetric = 0.0f, runMetric = 0.0f, lateralSpeed = 0.0f;
  std::vector<eng::Handle<Shape>> shapes;
  int contactFrames = 0;
  eng::Handle<eng::Camera> viewCamera;
  eng::Handle<ACVManager> achievementsManager;  // on "ACVManager", found at start
  RunTally tally;                               // what this run has earned, from BeginRun

  // Movement and input.
  void BeginRun();
  void MoveLeft();
  void MoveRight();
  void Move(int direction);
  void RefreshCamera();
  void Jump(bool backFlip);
  void Slide();
  void AddForceDown();
  void CloseSpotLight();
  bool Dead() const { return dead; }
  void PauseSources();
  void UnPauseSources();

  // Contacts, pickups and inventory.
  void AddValueToInventory(const std::string& key, int amount);
  void HandleCollisionWith(eng::GameObject* other);
  void SetHighCoinsVisibility(bool visible);
  void RemoveObstacles(eng::GameObject* land);
  void ParseTransform(eng::Transform* node, int depth);
  void SetAllBridgeCollider(bool enabled);

  // Vehicle forms.
  void Metamorphose(const std::string& kind);
  void SetCurrentPower(Shape* shape, bool grow);
  void CloseAllSuperPowers();
  void UpdatePowerUpProgress();

  // Death and continue.
  void Die();
  void Respawn();

  // Cloud merge and reports.
  void AttemptRestore();      // the locker's cloud merge
  void RestoreAchievments();  // the best distance from the leaderboard; it only ever grows

  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnCollisionEnter(const eng::Collision& c) override;
  void OnTriggerEnter(const eng::Collision& c) override;

  // Whether `form` is the current one (one of body, car, plane, tank).
  bool InForm(const Shape* form) const { return form && currentShape.get() == form; }
  bool OnFoot() const;
  bool InPlane() const;
  float PowerFraction() const;  // the power bar: 0 on foot, the share of the form's time left

 private:
  eng::Rigidbody* Rb() const;
  eng::Animator* BodyAnimator() const;
  eng::BoxCollider* RunnerCollider() const;
  void ShowStoredHearts();
  void LetFall();
  // The per-frame update, in its order.
  void CatchFalls();
  void ShowDistance();
  void AdvanceRun(float dt);
  void AdvanceWatches(float dt);
  void UpdateAnimators();
  void JumpOnFoot();
  eng::Routine DeathPanelRoutine();
  eng::Routine ReportProgress();  // 3.5 s after a death: merge, then the score and follower reports
  void OnRunnerSignIn(bool success);
  void SignInAndRestore();
  Stopwatch ownMoveWatch_;
  bool startDone_ = false;        // Start has run: BeginRun may act
  bool beginRunPending_ = false;  // the start control fired before Start (an "auto" reload)
  std::vector<eng::GameObject*> obstaclesToRemove_;
};

}  // namespace game
