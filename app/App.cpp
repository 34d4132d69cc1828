#include "app/App.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <future>
#include <iostream>
#include <mutex>
#include <optional>

#include "app/Autoplay.h"
#include "app/DesktopPlatform.h"
#include "app/GameSession.h"
#include "app/Options.h"
#include "app/ReplayOverlay.h"
#include "app/ScriptDriver.h"
#include "engine/StepClock.h"
#include "game/scenes/SceneAhead.h"
#include "game/scenes/SceneSound.h"
#include "platform/desktop/DataDir.h"
#include "platform/desktop/FramePacer.h"
#include "platform/desktop/SdlAudio.h"
#include "platform/desktop/SdlWindow.h"
#include "platform/gl/GlRenderer.h"
#include "replay/Playback.h"
#include "replay/Verifier.h"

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

// As near the process start as the program can see: set while the program's globals are made, before main.
const std::chrono::steady_clock::time_point kLaunched = std::chrono::steady_clock::now();

std::string MillisecondsSince(std::chrono::steady_clock::time_point from) {
  return std::to_string(std::lround(
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count()));
}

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

// --headless --replay: the rules alone play the file; the digest reached goes to stdout.
int VerifyReplayFile(const std::string& path) {
  std::string error;
  const std::optional<std::vector<uint8_t>> bytes =
      replay::ReadFile(path, error, replay::Limits{}.maxBytes, true);
  if (!bytes) {
    std::cerr << "norrik: " << error << "\n";
    return 2;
  }
  const replay::Verdict v = replay::Verify(*bytes);
  if (v.status == replay::Verdict::Status::Refused || v.status == replay::Verdict::Status::OtherVersion) {
    std::cerr << "norrik: " << path << ": " << v.reason << "\n";
    return 2;
  }
  std::cout << v.reached.ToJson() << std::endl;
  if (v.status == replay::Verdict::Status::Mismatch) {
    std::cerr << "norrik: " << path << " does not play to its digest: " << v.reason << "\n";
    return 1;
  }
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
  } else {
    // For --verbose: the slowest frame of play and the mean, where a frame that holds the loop (the store,
    // the disk) shows; frames that build a scene are counted apart.
    std::unique_ptr<Autoplay> bot = o.autoplay ? std::make_unique<Autoplay>(session.engine()) : nullptr;
    const eng::SceneManager& scenes = session.world().scenes;
    const long frames = long(o.seconds / GameSession::kFixedFrame);
    std::chrono::steady_clock::duration slowest{}, slowestBuild{}, total{};
    long builds = 0, over4ms = 0;
    for (long i = 0; i < frames; ++i) {
      const int loads = scenes.loadsDone();
      const auto start = std::chrono::steady_clock::now();
      if (bot) bot->BeforeFrame(GameSession::kFixedFrame);
      session.StepFixed();
      const auto took = std::chrono::steady_clock::now() - start;
      total += took;
      if (scenes.loadsDone() != loads) {
        slowestBuild = std::max(slowestBuild, took);
        ++builds;
      } else {
        slowest = std::max(slowest, took);
        over4ms += took > std::chrono::milliseconds(4);
      }
    }
    if (frames > 0) {
      using Ms = std::chrono::duration<double, std::milli>;
      char line[192];
      std::snprintf(line, sizeof line,
                    "Headless: %ld frames, slowest %.2f ms, %ld over 4 ms, mean %.1f us; %ld built a scene, "
                    "slowest %.2f ms",
                    frames, Ms(slowest).count(), over4ms, Ms(total).count() * 1000.0 / double(frames), builds,
                    Ms(slowestBuild).count());
      session.world().log.Debug(line);
    }
    if (bot) std::cout << bot->Report().dump() << std::endl;
  }
  if (status == 0 && !o.screenshot.empty()) status = WriteScreenshot(session, o);
  return status;
}

namespace {

// The window loop's word to the session's thread that the window is open (or could not be).
class WindowOpening {
 public:
  void Open() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  // Whether the window is open by `deadline`.
  bool OpenBy(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    return opened_.wait_until(lock, deadline, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// The session as the window loop takes it over, and the steps it took before.
struct Launched {
  std::unique_ptr<GameSession> session;
  std::unique_ptr<Autoplay> bot;               // --autoplay's, made with the session
  std::chrono::steady_clock::time_point last;  // the time the steps taken so far account for
  double played = 0;                           // their seconds
  int loadsBefore = 0;                         // scene loads before the first step (the session's own)
};

// On a thread of its own while the window opens: makes the session and plays its loading scene (Start, the
// sign-in asked, the bar and its game time) with steps taken as their time comes, as the window loop takes
// them, none drawn. The loading scene starts at once, so its half second before the game scene is asked for
// runs beside the window's creation. Scene loads are held meanwhile: a game scene asked for before the window
// is open is built once the window loop has taken over, at the size the window gives it.
Launched MakeSession(const GameSession::Config& config, bool autoplay, eng::StepClock& steps,
                     WindowOpening& opening) {
  Launched l;
  l.session = std::make_unique<GameSession>(config, std::make_shared<DesktopPlatform>());
  GameSession& session = *l.session;
  if (session.dataDirInUse()) return l;
  eng::World& world = session.world();
  world.log.Debug("Startup: session ready " + MillisecondsSince(kLaunched) + " ms after launch");
  if (autoplay) l.bot = std::make_unique<Autoplay>(session.engine());
  l.loadsBefore = world.scenes.loadsDone();
  world.scenes.HoldLoads(true);
  auto step = [&l, &session] {
    if (l.bot) l.bot->BeforeFrame(GameSession::kFixedFrame);
    session.StepFixed(false);
    l.played += GameSession::kFixedFrame;
  };
  l.last = std::chrono::steady_clock::now();
  step();
  world.log.Debug("Startup: loading scene started " + MillisecondsSince(kLaunched) + " ms after launch");
  // Looked at a few times per step, so each step comes within a fraction of a step of its time.
  constexpr auto kLook = std::chrono::milliseconds(2);
  while (!opening.OpenBy(std::chrono::steady_clock::now() + kLook)) {
    const auto now = std::chrono::steady_clock::now();
    const int due = steps.Advance(std::chrono::duration<double>(now - l.last).count());
    l.last = now;
    for (int i = 0; i < due; ++i) step();
  }
  return l;
}

constexpr const char* kNoDisplay = "norrik: no display: set DISPLAY, or use --headless\n";

int RunWindow(const GameSession::Config& config, const Options& o) {
  // Asked for on purpose (SDL_VIDEODRIVER), an offscreen window is fine; by SDL's fallback it is a game
  // nobody sees, running until it is killed.
  const bool driverChosen = std::getenv("SDL_VIDEODRIVER") && *std::getenv("SDL_VIDEODRIVER");
  if (!plat::SdlWindow::DisplayExpected()) {
    std::cerr << kNoDisplay;
    return 1;
  }
  // Opening the window and its GL (loading the driver) is the longest part of the launch, and the first
  // frame needs none of the rest: the sounds are decoded and the session (the store, the services, the
  // loading scene) is made on threads of their own meanwhile, and the loading scene starts playing there.
  game::SoundsAhead sounds(game::SoundFiles(), game::SoundsAhead::Music::Late);
  eng::StepClock steps(GameSession::kFixedFrame);
  WindowOpening opening;
  auto making = std::async(std::launch::async, [&config, &o, &steps, &opening] {
    return MakeSession(config, o.autoplay, steps, opening);
  });
  plat::SdlWindow::Options wo;
  wo.width = o.width;
  wo.height = o.height;
  wo.fullscreen = o.fullscreen;
  std::string error;
  auto [window, renderer] = OpenDisplay(wo, o, error);
  opening.Open();
  Launched launched = making.get();
  GameSession& session = *launched.session;
  if (session.dataDirInUse()) {
    std::cerr << "norrik: the data folder " << config.dataDir
              << " is in use by another game; close that one first, or give another --data-dir\n";
    return 1;
  }
  if (!renderer) {
    std::cerr << "norrik: cannot open a window: " << error << "\n"
              << "norrik: try --headless, or SDL_VIDEODRIVER=offscreen with --screenshot\n";
    return 1;
  }
  if (!driverChosen && window->DrawsOffscreen()) {  // the display named could not be reached
    std::cerr << kNoDisplay;
    return 1;
  }
  session.world().log.Debug("Startup: window and renderer ready " + MillisecondsSince(kLaunched) +
                            " ms after launch");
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
  session.world().scenes.HoldLoads(false);  // a scene asked for meanwhile comes in at the window's size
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
  std::unique_ptr<Autoplay> bot = std::move(launched.bot);
  // The rules take steps of Engine::kStep, as many as the frame's time makes due; the frame draws between the
  // last two. The clock goes on from the steps the loading scene took before the window was open.
  auto last = launched.last;
  double played = launched.played;  // autoplay ends after --seconds of play
  long frames = 0;
  // For --verbose: the first frame and the menu after the launch, and each later scene from the frame that
  // built it to its first frame on the screen.
  const eng::SceneManager& scenes = session.world().scenes;
  int loadsShown = launched.loadsBefore;  // the scene loads the frames on the screen have shown
  bool musicLate = true;  // the music may still have been decoded when the first scene was built
  std::optional<game::SceneAhead> ahead;  // the game scene built ahead, while the loading scene waits
  auto loadStarted = std::chrono::steady_clock::now();
  while (!engine.quitRequested() && !(bot && played >= o.seconds)) {
    events.clear();
    window->PollEvents(events);
    for (const auto& e : events) session.QueueInput(e);
    const auto now = std::chrono::steady_clock::now();
    const double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    const int due = steps.Advance(dt);
    session.shownEngine().SetDrawBlend(steps.blend());
    const int loadsBefore = scenes.loadsDone();
    int loadsDrawn = loadsBefore;
    for (int i = 0; i < due; ++i) {
      if (bot) bot->BeforeFrame(GameSession::kFixedFrame);
      if (i + 1 == due) loadsDrawn = scenes.loadsDone();  // the last step draws, then loads what it asked for
      session.StepFixed(i + 1 == due);
      played += GameSession::kFixedFrame;
    }
    if (due == 0) session.shownEngine().Present();
    if (musicLate && game::SoundReady(game::kMusic)) {
      game::TakeLateMusic(session.world());
      musicLate = false;
    }
    ++frames;
    if (engine.fullscreenToggleRequested()) window->ToggleFullscreen();
    window->Swap();
    if (frames == 1) {
      session.world().log.Debug("Startup: first frame drawn " + MillisecondsSince(kLaunched) +
                                " ms after launch");
      // The loading scene waits its half second: the game scene's meshes are made meanwhile, off the frame.
      if (scenes.loadsDone() == launched.loadsBefore) ahead.emplace(config.seed);
    }
    if (loadsDrawn != loadsShown) {
      loadsShown = loadsDrawn;
      if (loadsShown == 2 && scenes.activeSceneName() == "Game") {
        session.world().log.Debug("Startup: menu drawn " + MillisecondsSince(kLaunched) + " ms after launch");
        if (ahead) ahead->Release();
      } else
        session.world().log.Debug("Scene '" + scenes.activeSceneName() + "' built and drawn in " +
                                  MillisecondsSince(loadStarted) + " ms");
    }
    if (scenes.loadsDone() != loadsBefore) loadStarted = now;
    if (pacer.waitsForGl()) window->Finish();  // one frame in flight until the swap is seen to hold it
    pacer.EndFrame();
  }
  if (played > 0)
    session.world().log.Info("Window: " + std::to_string(frames) + " frames in " +
                             std::to_string(int(played)) + " s of play, " +
                             std::to_string(int(std::lround(double(frames) / played))) + " per second" +
                             (pacer.enabled() ? " (paced)" : ""));
  engine.SetRenderer(nullptr);
  engine.SetAudio(nullptr);
  if (bot) std::cout << bot->Report().dump() << std::endl;
  return 0;
}

// --replay in the window: the replay's run played back at its own steps, with its own screen size and
// advertising network. Space pauses, 1, 2 and 4 set the speed, Escape or closing the window ends it; the bar
// along the bottom shows how far it has played. No input of the window reaches the run.
int PlayReplayInWindow(const Options& o) {
  std::string error;
  const std::optional<std::vector<uint8_t>> bytes =
      replay::ReadFile(o.replay, error, replay::Limits{}.maxBytes, true);
  std::optional<replay::Replay> r;
  if (bytes) r = replay::Decode(*bytes, error);
  if (!r) {
    std::cerr << "norrik: " << (bytes ? o.replay + ": " : "") << error << "\n";
    return 2;
  }
  GameSession::Config c;
  c.record = false;  // an in-memory store and no game services: the player's own saves are never touched
  c.ads.fill = plat::SimulatedAdNetwork::Fill(r->start.adFill);
  c.ads.order = eng::AdNetwork::Platform(r->start.adOrder);
  c.ads.duration = r->start.adDuration;
  c.ads.loadDelay = r->start.adLoadDelay;
  c.ads.rewardAfterClose = r->start.adRewardAfterClose;
  if (!plat::SdlWindow::DisplayExpected()) {
    std::cerr << kNoDisplay;
    return 1;
  }
  GameSession session(c, std::make_shared<DesktopPlatform>());
  plat::SdlWindow::Options wo;
  wo.width = o.width;
  wo.height = o.width * r->start.screenHeight / std::max(1, r->start.screenWidth);
  auto [window, renderer] = OpenDisplay(wo, o, error);
  if (!renderer) {
    std::cerr << "norrik: cannot open a window: " << error << "\n";
    return 1;
  }
  eng::Engine& engine = session.engine();
  engine.SetRenderer(renderer.get());
  replay::Playback play(*r, engine, [&session](bool present) { session.StepFixed(present); });
  play.Begin();
  // The run sees the recorded screen; the window shows it at its own size.
  const glm::ivec2 size = window->DrawableSize();
  engine.SetRenderSize(size);
  engine.SetOverlay(ReplayOverlay({float(r->start.screenWidth), float(r->start.screenHeight)}, size,
                                  {1.0f, 0.83f, 0.25f, 1.0f},
                                  [&] { return r->steps ? float(play.played()) / float(r->steps) : 1.0f; }));
  plat::FramePacer pacer(o.fps > 0 ? o.fps : window->RefreshRate());
  pacer.SetEnabled(o.fps > 0 || !window->VsyncInForce());
  eng::StepClock steps(GameSession::kFixedFrame);
  int speed = 1;
  bool paused = false, quit = false;
  std::vector<eng::InputEvent> events;
  auto last = std::chrono::steady_clock::now();
  while (!quit) {
    events.clear();
    window->PollEvents(events);
    for (const auto& e : events) {
      if (e.kind == eng::InputEvent::Kind::Quit) quit = true;
      if (e.kind != eng::InputEvent::Kind::KeyDown) continue;
      if (e.key == "Escape") quit = true;
      if (e.key == "Space") paused = !paused;
      if (e.key == "1" || e.key == "2" || e.key == "4") speed = e.key[0] - '0';
    }
    const auto now = std::chrono::steady_clock::now();
    const double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    const int due = paused || play.done() ? 0 : steps.Advance(dt * speed);
    engine.SetDrawBlend(paused || play.done() ? 1.0f : steps.blend());
    for (int i = 0; i < due && !play.done(); ++i) play.Step(i + 1 == due);
    if (due == 0) engine.Present();
    window->Swap();
    if (pacer.waitsForGl()) window->Finish();
    pacer.EndFrame();
  }
  engine.SetOverlay(nullptr);
  engine.SetRenderer(nullptr);
  if (play.done()) {
    const std::string diff = replay::Differences(r->digest, *play.reached());
    std::cout << play.reached()->ToJson() << std::endl;
    if (!diff.empty()) std::cerr << "norrik: the replay did not play to its digest: " << diff << "\n";
  }
  return 0;
}

}  // namespace

int Run(int argc, char** argv) {
  Options o;
  if (auto code = ParseOptions(argc, argv, o)) return *code;
  // Nothing is heard without the window: there the sounds are read for their lengths only, not decoded.
  if (!o.replay.empty()) {
    if (!o.headless) return PlayReplayInWindow(o);
    game::HearNothing();
    return VerifyReplayFile(o.replay);
  }
  const GameSession::Config config = SessionConfig(o);
  const bool headless = o.headless || !o.script.empty() || !o.screenshot.empty();
  if (!headless) return RunWindow(config, o);
  game::HearNothing();
  // Read beside the store's opening and the first scenes; a scene that wants one sooner waits for it.
  game::SoundsAhead sounds(game::SoundFiles());
  GameSession session(config, std::make_shared<DesktopPlatform>());
  if (session.dataDirInUse()) {
    std::cerr << "norrik: the data folder " << config.dataDir
              << " is in use by another game; close that one first, or give another --data-dir\n";
    return 1;
  }
  session.world().log.Debug("Startup: session ready " + MillisecondsSince(kLaunched) + " ms after launch");
  return RunHeadless(session, o);
}

}  // namespace app
