#pragma once
#include "app/GameSession.h"
#include "platform/shared/ServerGameServices.h"

namespace app {

// What the server's game services need from the game on every platform: the address, the leaderboard
// and the milestones of the game's ids, and the follower count. The platform adds where the device's
// state is stored and how calls are put off.
plat::ServerGameServices::Config ServerServicesConfig(const GameSession::Config& config, eng::World& world);

}  // namespace app
