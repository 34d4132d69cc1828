#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Engine.h"
#include "game/ui/Access.h"

namespace eng {
class BoxCollider;
}
namespace game {
class Norrik;
class UIManager;
}  // namespace game

namespace app {

// A built-in player. Each frame it looks at the track ahead as a player sees it (the obstacles, the
// ground under each column, the runner's column and height) and presses the same keys and buttons a
// player can. It never moves the runner itself and never touches the random generator.
class Autoplay {
 public:
  explicit Autoplay(eng::Engine& engine) : engine_(engine) {}

  // Call once before each engine frame: queues this frame's input.
  void BeforeFrame(float realSeconds = 1.0f / 60.0f);
  // The report: seconds played, runs, deaths, best and total distance, coins, gems, hearts, forms.
  nlohmann::ordered_json Report() const;

 private:
  struct Box {
    glm::vec3 min, max;
    eng::GameObject* object;
  };
  struct Hazard {
    float zMin, zMax, yMin, yMax;
    bool fatalOnFoot = true;
    std::string name;
  };
  enum class Form { Body, Car, Plane, Tank };  // the runner's current form, compared each frame
  static Form FormOf(const game::Norrik& n);
  void Observe(game::Norrik& n);
  void Drive(game::Norrik& n);
  void HandleMenus();
  bool TapButton(const std::string& objectName);
  void PressKey(const char* key);
  void PressMove(game::RunnerKey move);
  // Free distance ahead in a column for a runner on foot (0 when blocked at once).
  float ClearAhead(int column, float fromZ, float toZ, const game::Norrik& n, Hazard* first) const;
  // The ground boxes under a column at the runner's height, then whether one of them covers z.
  void GroundOfColumn(float x) const;
  bool GroundUnder(float z) const;

  // The track's boxes near the runner, for the frames that drive (running, not flying).
  void Gather();

  eng::Engine& engine_;
  std::vector<Box> obstacles_, ground_;  // the track's colliders this frame
  struct Span {
    float zMin, zMax;
  };
  mutable std::vector<Span> column_;  // GroundOfColumn's, reused by each search
  struct Tracked {
    eng::BoxCollider* collider;
    bool ground;  // else an obstacle
  };
  std::vector<eng::BoxCollider*> colliders_;  // reused by each search
  std::vector<Tracked> tracked_;              // valid while the physics world's collider set is unchanged
  uint64_t gatheredVersion_ = UINT64_MAX;
  eng::Handle<game::Norrik> norrik_;  // kept across frames, found again after a scene load
  eng::Handle<game::UIManager> ui_;
  long frames_ = 0;
  float cooldown_ = 0;      // real seconds before the next lane command
  float menuCooldown_ = 0;  // real seconds before the next button tap
  // Report.
  int runs_ = 0, deaths_ = 0, heartsUsed_ = 0;
  float bestDistance_ = 0, totalDistance_ = 0, runDistance_ = 0;
  int coins_ = 0, gems_ = 0, hearts_ = 0;
  int lastCoin_ = -1, lastGem_ = -1, lastHeart_ = -1;
  int car_ = 0, plane_ = 0, tank_ = 0;
  Form lastForm_ = Form::Body;
  nlohmann::ordered_json formTimes_ = nlohmann::ordered_json::array();  // [seconds, form] at each change
  bool wasDead_ = true, wasStarted_ = false;
  double playedSeconds_ = 0;
};

}  // namespace app
