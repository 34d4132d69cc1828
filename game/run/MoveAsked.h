#pragma once
#include <optional>
#include <string>

#include <glm/glm.hpp>

namespace eng {
class GameObject;
}

namespace game {

// The three moves a player learns: change column, jump, slide.
enum class Move { Column = 0, Jump = 1, Slide = 2 };
constexpr int kMoveCount = 3;

// What an obstacle on the track asks of a runner on foot in its way, read from its name as the contact
// rules read it: a tall block is gone around, a low one jumped, a high bar slid under, the river crossed on
// its bridge's column. Empty for what asks nothing of its own (the bridge head's posts).
std::optional<Move> MoveAskedBy(const std::string& obstacleName);

// The nearest obstacle ahead of a runner on foot at world position `runner` in column `line` (-1, 0, 1)
// that stands in its way and asks a move `wanted` holds, its near edge at most `reach` world units ahead.
struct AskingObstacle {
  Move move;
  float distance;  // from the runner to the obstacle's near edge, world units
};
std::optional<AskingObstacle> NextAskingObstacle(const eng::GameObject& landContainer, glm::vec3 runner,
                                                 int line, float reach, const bool (&wanted)[kMoveCount]);

}  // namespace game
