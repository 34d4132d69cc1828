#include "app/GhostRun.h"

#include <algorithm>

#include "app/GameSession.h"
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
  GhostRun* self = g.get();
  engine.SetOverlay(
      [self, size, w = float(start.screenWidth), h = float(start.screenHeight)](eng::RenderFrame& f) {
        const float fraction = self->steps() ? float(self->played()) / float(self->steps()) : 1.0f;
        eng::UiCommand bar;
        bar.image.rect = {0.0f, h - h * 0.012f, w, h * 0.012f};
        bar.image.color = {0.0f, 0.0f, 0.0f, 0.5f};
        f.ui.push_back(bar);
        bar.image.rect.z = w * fraction;
        bar.image.color = {0.55f, 0.85f, 1.0f, 1.0f};
        f.ui.push_back(bar);
        const float sx = float(size.x) / std::max(1.0f, w), sy = float(size.y) / std::max(1.0f, h);
        for (eng::UiCommand& cmd : f.ui) {
          glm::vec4& rect = cmd.kind == eng::UiCommand::Kind::Image ? cmd.image.rect : cmd.text.rect;
          rect *= glm::vec4(sx, sy, sx, sy);
          if (cmd.kind == eng::UiCommand::Kind::Text) cmd.text.size *= sy;
        }
      });
  return g;
}

GhostRun::~GhostRun() {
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
  ++held_;
  if (present) session_->engine().Present();
}

}  // namespace app
