#pragma once
#include "app/GameSession.h"
#include "app/Options.h"

namespace app {
int Run(int argc, char** argv);

// What a launch with these options gets as its session (a seed from the clock when none is given).
GameSession::Config SessionConfig(const Options& o);
// The headless modes on a session, as `norrik --headless` runs them: the script, the autoplay or plain
// frames, then the screenshot; the exit status.
int RunHeadless(GameSession& session, const Options& o);
}  // namespace app
