#include "game/run/MoveAsked.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "game/run/NameHas.h"

namespace game {

namespace {

constexpr float kColumnWidth = 1.2f;  // the runner's columns
constexpr float kInColumn = 0.7f;     // an obstacle this close to a column's centre line stands in it
constexpr int kBridgeStartChild = 2;  // the bridge head's planks, moved to the bridge's column

// Whether the name is one of those asking for `move` (MoveAskedBy tries column, slide, then jump).
bool NamedAsAsking(const std::string& name, Move move) {
  switch (move) {
    case Move::Column:
      return NameHas(name, "RockWall") || NameHas(name, "Deep water");
    case Move::Slide:
      return NameHas(name, "HighBar") || name == "Barrier";
    case Move::Jump:
      for (const char* low : {"Water", "fence", "LowBarrier", "Crate", "ConePair"})
        if (NameHas(name, low)) return true;
      return false;
  }
  return false;
}

// The tag "obstacle"; most of the track's parts are "Untagged", as long, so the first letter tells most apart.
bool IsObstacle(const eng::GameObject& o) {
  return !o.tag.empty() && o.tag[0] == 'o' && o.tag == "obstacle";
}

// Whether `o`, at world place `at`, stands in the way of a runner in column `line`.
bool InTheWay(const eng::GameObject& o, const glm::vec3& at, int line) {
  const float runnerX = kColumnWidth * float(line);
  if (NameHas(o.name, "Deep water")) {
    // Only a runner off the bridge's column has to move.
    const eng::Transform* head = o.transform.parent();
    const eng::Transform* planks = head ? head->GetChild(kBridgeStartChild) : nullptr;
    const float bridgeX = planks ? planks->localPosition.x : 0.0f;
    return std::abs(bridgeX - runnerX) > kInColumn;
  }
  if (o.name == "Barrier") return true;  // the extra barrier spans every column
  return std::abs(at.x - runnerX) < kInColumn;
}

// How far ahead of `z` the near edge of the obstacle at world place `at` lies.
float Ahead(const eng::GameObject& o, const glm::vec3& at, float z) {
  float near = at.z;
  if (const auto* box = o.GetComponent<eng::BoxCollider>())
    near += (box->center.z - box->size.z * 0.5f) * o.transform.lossyScale().z;
  return near - z;
}

void Scan(const eng::Transform& node, glm::vec3 runner, int line, float reach,
          const bool (&wanted)[kMoveCount], std::optional<AskingObstacle>& best) {
  for (const eng::Transform* child : node.children()) {
    const eng::GameObject& o = *child->gameObject();
    if (!o.activeInHierarchy()) continue;
    if (!IsObstacle(o)) {
      Scan(*child, runner, line, reach, wanted, best);
      continue;
    }
    // Only an obstacle named as asking for a wanted move can ask for it: the full reading for those alone.
    bool mayAsk = false;
    for (int m = 0; m < kMoveCount && !mayAsk; ++m) mayAsk = wanted[m] && NamedAsAsking(o.name, Move(m));
    if (!mayAsk) continue;
    const std::optional<Move> move = MoveAskedBy(o.name);
    if (!move || !wanted[int(*move)]) continue;
    const glm::vec3 at = o.transform.position();  // read once for both
    const float ahead = Ahead(o, at, runner.z);
    if (ahead <= 0.0f || ahead > reach || (best && best->distance <= ahead)) continue;
    if (InTheWay(o, at, line)) best = AskingObstacle{*move, ahead};
  }
}

}  // namespace

std::optional<Move> MoveAskedBy(const std::string& name) {
  if (NameHas(name, "Bridgehead")) return std::nullopt;
  for (const Move move : {Move::Column, Move::Slide, Move::Jump})
    if (NamedAsAsking(name, move)) return move;
  return std::nullopt;
}

std::optional<AskingObstacle> NextAskingObstacle(const eng::GameObject& landContainer, glm::vec3 runner,
                                                 int line, float reach, const bool (&wanted)[kMoveCount]) {
  std::optional<AskingObstacle> best;
  Scan(landContainer.transform, runner, line, reach, wanted, best);
  return best;
}

}  // namespace game
