#include "app/App.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>

#include "app/Autoplay.h"
#include "app/DesktopPlatform.h"
#include "app/GameSession.h"
#include "app/Options.h"
#include "app/ScriptDriver.h"
#include "platform/DataDir.h"
#include "platform/FramePacer.h"
#include "platform/gl/GlRenderer.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlWindow.h"

namespace app {

GameSession::Config SessionConfig(const Options& o) {
  GameSession::Config c;
  c.seed = o.seedGiven ? o.seed : uint32_t(std::time(nullptr));
  c.dataDir = o.dataDir.empty() ? plat::DefaultDataDir() : o.dataDir;
  plat::SimulatedAdNetwork::ParseFill(o.adFill, c.ads.fill);
  plat::SimulatedAdNetwork::ParseOrder(o.adOrder, c.ads.order);
  c.ads.duration = o.adDuration;
  c.analyticsEndpoint = o.analyticsEndpoint;
  c.analyticsToken = o.analyticsToken;
  c.cloudFolder = o.cloudFolder;
  c.gameServicesUrl = o.gameServicesUrl;
  c.signIn = o.signIn;
  c.timeServiceUrl = o.timeServiceUrl;
  c.verbose = o.verbose;
  return c;
}

namespace {

// A window with its renderer, drawing as the game does; empty with `error` set when either fails.
struct Display {
  std::unique_ptr<plat::SdlWindow> window;
  std::unique_ptr<plat::GlRenderer> renderer;
};

Display OpenDisplay(const plat::SdlWindow::Options& wo, const Options& o, std::string& error) {
  Display d;
  d.window = plat::SdlWindow::Create(wo, &error);
  if (d.window) d.renderer = plat::GlRenderer::Create({}, &error);
  if (!d.renderer) return {};
  d.renderer->SetBackfaceCulling(true);
  d.renderer->SetRenderScale(o.renderScale);
  return d;
}

// Renders the current scene once, offscreen, and writes it as a PNG.
int WriteScreenshot(GameSession& session, const Options& o) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  plat::SdlWindow::Options wo;
  wo.width = o.width;
  wo.height = o.height;
  wo.vsync = false;
  std::string error;
  auto [window, renderer] = OpenDisplay(wo, o, error);
  if (!renderer) {
    std::cerr << "norrik: cannot render the screenshot: " << error << "\n";
    return 1;
  }
  const glm::ivec2 size = window->DrawableSize();
  session.engine().SetScreenSize(size.x, size.y);
  eng::RenderFrame frame;
  session.engine().Gather(frame);
  renderer->Render(frame, size.x, size.y);
  if (!window->SavePng(o.screenshot, &error)) {
    std::cerr << "norrik: cannot write " << o.screenshot << ": " << error << "\n";
    return 1;
  }
  std::cerr << "norrik: wrote " << o.screenshot << " (" << size.x << "x" << size.y << ", "
            << renderer->DrawCallsLastFrame() << " draw calls)\n";
  return 0;
}

}  // namespace

int RunHeadless(GameSession& session, const Options& o) {
  if (!o.screenshot.empty()) session.engine().SetScreenSize(o.width, o.height);  // the layout it is taken at
  int status = 0;
  if (!o.script.empty()) {
    ScriptDriver driver(session, std::cout, std::cerr);
    if (o.script == "-") {
      status = driver.Run(std::cin, "stdin");
    } else {
      std::ifstream in(o.script);
      if (!in) {
        std::cerr << "norrik: cannot read script " << o.script << "\n";
        return 2;
      }
      status = driver.Run(in, o.script);
    }
  } else if (o.autoplay) {
    Autoplay bot(session.engine());
    const long frames = long(o.seconds / GameSession::kFixedFrame);
    for (long i = 0; i < frames; ++i) {
      bot.BeforeFrame(GameSession::kFixedFrame);
      session.StepFixed();
    }
    std::cout << bot.Report().dump() << std::endl;
  } else {
    const long frames = long(o.seconds / GameSession::kFixedFrame);
    for (long i = 0; i < frames; ++i) session.StepFixed();
  }
  if (status == 0 && !o.screenshot.empty()) status = WriteScreenshot(session, o);
  return status;
}

namespace {

constexpr const char* kNoDisplay = "norrik: no display: set DISPLAY, or use --headless\n";

int RunWindow(GameSession& session, const Options& o) {
  // Asked for on purpose (SDL_VIDEODRIVER), an offscreen window is fine; by SDL's fallback it is a game
  // nobody sees, running until it is killed.
  const bool driverChosen = std::getenv("SDL_VIDEODRIVER") && *std::getenv("SDL_VIDEODRIVER");
  if (!plat::SdlWindow::DisplayExpected()) {
    std::cerr << kNoDisplay;
    return 1;
  }
  plat::SdlWindow::Options wo;
  wo.width = o.width;
  wo.height = o.height;
  wo.fullscreen = o.fullscreen;
  std::string error;
  auto [window, renderer] = OpenDisplay(wo, o, error);
  if (!renderer) {
    std::cerr << "norrik: cannot open a window: " << error << "\n"
              << "norrik: try --headless, or SDL_VIDEODRIVER=offscreen with --screenshot\n";
    return 1;
  }
  if (!driverChosen && window->DrawsOffscreen()) {  // the display named could not be reached
    std::cerr << kNoDisplay;
    return 1;
  }
  if (o.renderScaleAuto) renderer->SetAutoRenderScale(true);
  plat::SdlAudio audio;
  audio.SetMasterVolume(o.masterVolume);
  eng::Engine& engine = session.engine();
  if (audio.IsOpen())
    engine.SetAudio(&audio);
  else
    session.world().log.Info("Audio: no output device (" + audio.OpenError() + "); running silently");
  engine.SetRenderer(renderer.get());
  const glm::ivec2 size = window->DrawableSize();
  engine.SetScreenSize(size.x, size.y);
  char scale[32];
  std::snprintf(scale, sizeof scale, "scale %g", double(renderer->RenderScale()));
  session.world().log.Info("Window: " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                           (window->IsFullscreen() ? " fullscreen" : " windowed") + ", 3D pass at " +
                           (o.renderScaleAuto ? std::string("the automatic scale") : std::string(scale)));

  // Paced to --fps, or to the display when vsync does not hold the loop.
  plat::FramePacer pacer(o.fps > 0 ? o.fps : window->RefreshRate());
  pacer.SetEnabled(o.fps > 0 || !window->VsyncInForce());
  session.world().log.Info("Frame pacing: " + std::to_string(pacer.hz()) + " Hz" +
                           (pacer.enabled() ? "" : " (vsync; paced only if the swap does not wait)"));

  std::vector<eng::InputEvent> events;
  std::unique_ptr<Autoplay> bot = o.autoplay ? std::make_unique<Autoplay>(engine) : nullptr;
  auto last = std::chrono::steady_clock::now();
  double played = 0;  // autoplay ends after --seconds of play
  long frames = 0;
  while (!engine.quitRequested() && !(bot && played >= o.seconds)) {
    events.clear();
    window->PollEvents(events);
    for (const auto& e : events) engine.QueueInput(e);
    const auto now = std::chrono::steady_clock::now();
    const float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    if (bot) bot->BeforeFrame(dt);
    played += dt;
    ++frames;
    engine.Step(dt);
    if (engine.fullscreenToggleRequested()) window->ToggleFullscreen();
    window->Swap();
    if (pacer.waitsForGl()) window->Finish();  // one frame in flight until the swap is seen to hold it
    pacer.EndFrame();
  }
  if (played > 0)
    session.world().log.Info("Window: " + std::to_string(frames) + " frames in " +
                             std::to_string(int(played)) + " s, " +
                             std::to_string(int(std::lround(double(frames) / played))) + " per second" +
                             (pacer.enabled() ? " (paced)" : ""));
  engine.SetRenderer(nullptr);
  engine.SetAudio(nullptr);
  if (bot) std::cout << bot->Report().dump() << std::endl;
  return 0;
}

}  // namespace

int Run(int argc, char** argv) {
  Options o;
  if (auto code = ParseOptions(argc, argv, o)) return *code;
  const GameSession::Config config = SessionConfig(o);
  GameSession session(config, std::make_shared<DesktopPlatform>());
  if (session.dataDirInUse()) {
    std::cerr << "norrik: the data folder " << config.dataDir
              << " is in use by another game; close that one first, or give another --data-dir\n";
    return 1;
  }
  const bool headless = o.headless || !o.script.empty() || !o.screenshot.empty();
  if (headless) return RunHeadless(session, o);
  return RunWindow(session, o);
}

}  // namespace app
