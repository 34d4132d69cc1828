#pragma once

namespace eng {
class World;
}

namespace game {

// The kept service objects: "ACVManager" (achievements and the leaderboard) and "PlayGameCloudData"
// (the cloud save). Made once per launch, by whichever scene comes first; they survive scene loads.
// Without game services there is no "ACVManager".
void BuildKeptServices(eng::World& world);

struct GameSceneRefs;
// Connects the locker of the "Game" scene to the cloud save.
void WireCloudSave(eng::World& world, GameSceneRefs& refs);

}  // namespace game
