/*
 * Decodes a replay, builds a sandboxed session with the ad settings the replay carries, and drives
 * it through a Playback whose callback runs the session's StepFixed. The session's engine draws
 * with the renderer borrowed from the engine it is shown by, under an overlay that reads the
 * progress from this object. Step advances the playback until it is done and after that only
 * counts the hold. Teardown unhooks overlay and renderer, then drops the playback, then the
 * session.
 */
#include "app/GhostRun.h"

#include <algorithm>

#include "app/GameSession.h"
#include "app/ReplayOverlay.h"
#include "engine/Engine.h"
#include "engine/render/RenderFrame.h"

namespace app {

std::unique_ptr<GhostRun> GhostRun::Start(const std::vector<uint8_t>& bytes, const std::string& name,
                                          eng::Engine& shownBy, std::shared_ptr<SessionPlatform> platform,
                                          std::string& error) {
  std::optional<replay::Replay> r = replay::Decode(bytes, error);
  if (!r) return nullptr;
  std::unique_ptr<GhostRun> g(new GhostRun());
  g->replay_ = std::move(*r);
  g->name_ = name;
  GameSession::Config c;
  c.record = false;
  c.sandboxed = true;  // the player's saves, services and analytics are never touched
  c.echoLog = false;
  c.ads.fill = plat::SimulatedAdNetwork::Fill(g->replay_.start.adFill);
  c.ads.order = eng::AdNetwork::Platform(g->replay_.start.adOrder);
  c.ads.duration = g->replay_.start.adDuration;
  c.ads.loadDelay = g->replay_.start.adLoadDelay;
  c.ads.rewardAfterClose = g->replay_.start.adRewardAfterClose;
  g->session_ = std::make_unique<GameSession>(c, std::move(platform));
  GameSession& session = *g->session_;
  g->play_ = std::make_unique<replay::Playback>(g->replay_, session.engine(),
                                                [&session](bool present) { session.StepFixed(present); });
  g->play_->Begin();

  // The run sees the recorded screen; the player's screen shows it at its own size, with the run's progress.
  eng::Engine& engine = session.engine();
  engine.SetRenderer(shownBy.renderer());
  const glm::ivec2 size = shownBy.screenSize();
  engine.SetRenderSize(size);
  const replay::StartState& start = g->replay_.start;
  // A raw pointer is enough: the object stays put on the heap and its destructor clears the
  // overlay. With zero steps the bar reads full instead of dividing by zero.
  GhostRun* self = g.get();
  engine.SetOverlay(
      ReplayOverlay({float(start.screenWidth), float(start.screenHeight)}, size, {0.55f, 0.85f, 1.0f, 1.0f},
                    [self] { return self->steps() ? float(self->played()) / float(self->steps()) : 1.0f; }));
  return g;
}

GhostRun::~GhostRun() {
  // Null when building the session threw inside Start.
  if (session_) {
    session_->engine().SetOverlay(nullptr);
    session_->engine().SetRenderer(nullptr);
  }
  play_.reset();  // puts the session's scene observer back before the session goes
}

eng::Engine& GhostRun::engine() {
  return session_->engine();
}

void GhostRun::Step(bool present) {
  if (!play_->done()) {
    play_->Step(present);
    return;
  }
  // The session is no longer stepped, so its last state is presented again until held_ reaches
  // kHoldSteps.
  ++held_;
  if (present) session_->engine().Present();
}

}  // namespace app
