// The browser's entry point: the game session on the web platform, drawn into the page's canvas on the
// browser's animation frames with the real frame time. The page (web/index.html) reads the state through
// window.norrik, which calls the functions exported here.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "game/scenes/SceneSound.h"
#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "app/ScreenMirror.h"
#include "app/Snapshot.h"
#include "engine/StepClock.h"
#include "engine/io/Json.h"
#include "engine/ui/UiTree.h"
#include "engine/ui/Widgets.h"
#include "platform/gl/GlRenderer.h"
#include "platform/web/WebAudio.h"
#include "platform/web/WebCanvas.h"
#include "web/WebPlatform.h"

namespace {

// The page's settings (window.norrikSettings in index.html) and the address's query.
EM_JS(char*, norrik_page_settings, (), {
  var s = Object.assign({}, window.norrikSettings || {});
  var q = new URLSearchParams(window.location.search);
  if (q.has('seed')) s.seed = q.get('seed');
  if (q.has('autoplay')) s.autoplay = q.get('autoplay');
  return allocateUTF8(JSON.stringify(s));
});

EM_JS(void, norrik_page_event, (const char* name, const char* detail), {
  if (window.norrikPage && window.norrikPage[UTF8ToString(name)])
    window.norrikPage[UTF8ToString(name)](UTF8ToString(detail));
});

struct WebGame {
  std::unique_ptr<app::GameSession> session;
  plat::WebCanvas canvas;
  std::unique_ptr<plat::GlRenderer> renderer;
  std::unique_ptr<plat::WebAudio> audio;
  std::unique_ptr<app::Autoplay> bot;
  std::unique_ptr<app::ScreenMirror> mirror;  // what the page's screen-reader layer shows
  double autoplaySeconds = 0, played = 0;
  double last = 0;
  eng::StepClock steps{app::GameSession::kFixedFrame};
  bool menuSeen = false;
  bool held = false;  // a test holds the clock: frames are drawn, no time passes
  bool drawing = true;  // the renderer is attached (not while the graphics context is lost)
  std::vector<eng::InputEvent> events;
  std::vector<double> frameMs;  // work of each frame (step and draw), milliseconds
  std::string text;             // the last answer handed to the page
};

WebGame* theGame = nullptr;
// The automatic render scale: a frame over a refresh and a bit (60 Hz) is slow; longer gaps (a hidden tab,
// the browser busy elsewhere) say nothing of the drawing.
constexpr float kAutoScaleBudgetMs = 20.0f;
constexpr double kLongestJudgedFrameMs = 250.0;
constexpr size_t kFramesKept = 36000;  // frame times kept for frameStats: the last ten minutes or more  // lives as long as the page

// The browser took the WebGL context away, or gave it back: while it is gone the game is paused (the
// canvas raised the application pause) and draws nothing; once it is back every GL object is made again.
// False when the renderer could not be rebuilt (the page says why).
bool FollowGraphics(WebGame& g, eng::Engine& engine) {
  if (g.canvas.TakeRestored()) {
    std::string error;
    if (!g.renderer->Rebuild(true, &error)) {
      norrik_page_event("failed", ("the graphics could not be restored: " + error).c_str());
      emscripten_cancel_main_loop();
      return false;
    }
    engine.SetRenderer(g.renderer.get());
    g.drawing = true;
    g.session->world().log.Info("Renderer: the graphics context was restored and everything remade");
    norrik_page_event("graphicsRestored", "");
  } else if (g.canvas.GraphicsLost() && g.drawing) {
    engine.SetRenderer(nullptr);
    g.drawing = false;
    g.session->world().log.Info("Renderer: the browser took the graphics context away; paused until it is back");
    norrik_page_event("graphicsLost", "");
  }
  return true;
}

void Frame(void*) {
  WebGame& g = *theGame;
  const double now = emscripten_get_now();
  float dt = float(std::max(0.0, now - g.last) / 1000.0);
  g.last = now;
  g.events.clear();
  g.canvas.PollEvents(g.events);
  eng::Engine& engine = g.session->engine();
  if (!FollowGraphics(g, engine)) return;
  for (const auto& e : g.events) g.session->QueueInput(e);
  if (g.canvas.GraphicsLost()) {
    // Only the pause reaches the game; its time stands still until the picture is back.
    if (!g.events.empty()) engine.Step(0.0f);
    return;
  }
  if (g.held) {
    // The clock held: the input is still handled and the frame drawn, but no time passes.
    dt = 0.0f;
    engine.Step(0.0f);
  }
  // Steps of the rules as the frame's time makes due, drawn between the last two (as on the desktop).
  const int due = g.steps.Advance(dt);
  g.session->shownEngine().SetDrawBlend(g.steps.blend());
  for (int i = 0; i < due; ++i) {
    if (g.bot && !g.held && g.played < g.autoplaySeconds) {
      g.bot->BeforeFrame(app::GameSession::kFixedFrame);
      g.played += app::GameSession::kFixedFrame;
      if (g.played >= g.autoplaySeconds) norrik_page_event("autoplayDone", eng::DumpJson(g.bot->Report()).c_str());
    }
    g.session->StepFixed(i + 1 == due);
    // The menu may come and go within one frame's steps (the built-in player taps PLAY at once).
    if (!g.menuSeen && app::ActivePanel(g.session->world()) == "menu") {
      g.menuSeen = true;
      norrik_page_event("menuDrawn", "");
    }
  }
  if (due == 0 && !g.held) g.session->shownEngine().Present();
  if (const double gap = dt * 1000.0; !g.held && gap > 0.0 && gap < kLongestJudgedFrameMs)
    g.renderer->ReportFrameCost(float(gap));
  if (g.audio) g.audio->Pump();
  if (g.frameMs.size() >= kFramesKept) g.frameMs.erase(g.frameMs.begin(), g.frameMs.begin() + kFramesKept / 2);
  g.frameMs.push_back(emscripten_get_now() - now);
}

nlohmann::json Settings() {
  char* raw = norrik_page_settings();
  nlohmann::json s = nlohmann::json::parse(raw, nullptr, false);
  free(raw);
  return s.is_object() ? s : nlohmann::json::object();
}

// The page may ask before the game runs, or after it could not start.
bool Running() { return theGame && theGame->session && theGame->renderer; }

std::string Text(const nlohmann::json& s, const char* key) {
  return s.contains(key) && s[key].is_string() ? s[key].get<std::string>() : std::string();
}

// The page's renderScale, as the desktop's [render] scale: a number from 0.5 to 1 (the share of the canvas
// the 3D pass fills; the interface stays sharp), or "auto" (the scale follows the frame cost). Anything else
// is said in the log and the scale stays 1.
void ApplyRenderScale(const nlohmann::json& s, plat::GlRenderer& renderer, eng::Log& log) {
  if (!s.contains("renderScale")) return;
  const nlohmann::json& v = s["renderScale"];
  if (v.is_string() && v.get<std::string>() == "auto") {
    // Judged on the time between animation frames: the browser draws the canvas after the frame, out of
    // the renderer's sight.
    renderer.SetAutoRenderScaleByFrameCost(kAutoScaleBudgetMs);
  } else if (v.is_number() && v.get<double>() >= 0.5 && v.get<double>() <= 1.0) {
    renderer.SetRenderScale(v.get<float>());
  } else {
    log.Info("Page settings: renderScale must be a number from 0.5 to 1, or \"auto\" (not " + v.dump() +
             "); drawing at scale 1");
  }
}

}  // namespace

extern "C" {

// The driver's snapshot, as `dump` prints it.
EMSCRIPTEN_KEEPALIVE const char* norrik_snapshot() {
  if (!Running()) return "null";
  theGame->text = eng::DumpJson(app::Snapshot(theGame->session->engine()));
  return theGame->text.c_str();
}

// Where the top-most active element named `name` is drawn, in CSS pixels of the canvas:
// {"x","y","width","height"}, or null when none is up. A browser test taps there as a player would.
EMSCRIPTEN_KEEPALIVE const char* norrik_element_rect(const char* name) {
  if (!Running()) return "null";
  eng::Engine& engine = theGame->session->engine();
  const glm::ivec2 size = theGame->canvas.DrawableSize();
  std::vector<eng::UiNode> nodes;
  eng::WalkUi(engine.world(), glm::vec2(size), nodes);
  nlohmann::json out = nullptr;
  const double ratio = emscripten_get_device_pixel_ratio();
  for (const eng::UiNode& n : nodes) {
    if (n.object->name != name || n.rect.w <= 0 || n.rect.h <= 0) continue;
    const glm::vec2 topLeft = engine.events().ToScreen({n.rect.x, n.rect.y + n.rect.h});
    const glm::vec2 bottomRight = engine.events().ToScreen({n.rect.x + n.rect.w, n.rect.y});
    out = {{"x", topLeft.x / ratio}, {"y", topLeft.y / ratio}, {"width", (bottomRight.x - topLeft.x) / ratio},
           {"height", (bottomRight.y - topLeft.y) / ratio}};
  }
  theGame->text = out.dump();
  return theGame->text.c_str();
}

// Every active button and text on the screen, in draw order, in CSS pixels of the canvas:
// [{"name","kind":"button"|"text","x","y","width","height", texts also "size" (CSS pixels), "color" [r,g,b,a],
// "bold", "text" (its first 40 bytes), "button" (the button it is the caption of), "shadow" (the colour of
// its shadow copy, if any), "isShadow" (it is such a copy)
// and "covered" (something drawn later lies over its middle)}]. A test measures tap targets, text sizes and
// contrast from these and the rendered pixels.
EMSCRIPTEN_KEEPALIVE const char* norrik_elements() {
  if (!Running()) return "null";
  eng::Engine& engine = theGame->session->engine();
  const glm::ivec2 size = theGame->canvas.DrawableSize();
  std::vector<eng::UiNode> nodes;
  eng::WalkUi(engine.world(), glm::vec2(size), nodes);
  const double ratio = emscripten_get_device_pixel_ratio();
  nlohmann::json out = nlohmann::json::array();
  for (size_t i = 0; i < nodes.size(); ++i) {
    const eng::UiNode& n = nodes[i];
    const auto* button = n.object->GetComponent<eng::Button>();
    const auto* text = n.object->GetComponent<eng::Text>();
    if ((!button && !text) || n.rect.w <= 0 || n.rect.h <= 0 || (text && !button && text->text.empty())) continue;
    if (n.clipped && !n.clip.Contains(n.rect.center())) continue;  // scrolled out of its view
    const glm::vec2 topLeft = engine.events().ToScreen({n.rect.x, n.rect.y + n.rect.h});
    const glm::vec2 bottomRight = engine.events().ToScreen({n.rect.x + n.rect.w, n.rect.y});
    nlohmann::json e = {{"name", n.object->name}, {"kind", button ? "button" : "text"},
                        {"x", topLeft.x / ratio}, {"y", topLeft.y / ratio},
                        {"width", (bottomRight.x - topLeft.x) / ratio}, {"height", (bottomRight.y - topLeft.y) / ratio}};
    if (text && !button) {
      e["size"] = text->fontSize * n.scale * n.uiScale.y / ratio;
      e["color"] = {text->color.x, text->color.y, text->color.z, text->color.w};
      e["bold"] = text->bold;
      for (const eng::Transform* t = n.object->transform.parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<eng::Button>()) {
          e["button"] = t->gameObject()->name;  // the button it is the caption of
          break;
        }
      e["text"] = text->text.substr(0, 40);
      // A shadowed text (a copy named "Shadow" or "<name>Shadow" drawn just before it, beside it) reads
      // against its shadow; the shadow itself is no text to read.
      const auto shadowOf = [&nodes](size_t shadow, size_t of) {
        const eng::GameObject* a = nodes[shadow].object;
        const eng::GameObject* b = nodes[of].object;
        return a->transform.parent() == b->transform.parent() && a->GetComponent<eng::Text>() &&
               (a->name == "Shadow" || a->name == b->name + "Shadow");
      };
      if (i > 0 && shadowOf(i - 1, i)) {
        const glm::vec4 c = nodes[i - 1].object->GetComponent<eng::Text>()->color;
        e["shadow"] = {c.x, c.y, c.z, c.w};
      }
      e["isShadow"] = i + 1 < nodes.size() && shadowOf(i, i + 1);
      bool covered = false;
      for (size_t j = i + 1; j < nodes.size() && !covered; ++j) {
        const auto* image = nodes[j].object->GetComponent<eng::Image>();
        bool inside = false;  // the text's own children (an icon in it) do not cover it
        for (const eng::Transform* t = nodes[j].object->transform.parent(); t && !inside; t = t->parent())
          inside = t == &n.object->transform;
        covered = image && !inside && image->color.w > 0.3f && nodes[j].rect.Contains(n.rect.center());
      }
      e["covered"] = covered;
    }
    out.push_back(std::move(e));
  }
  theGame->text = out.dump();
  return theGame->text.c_str();
}

// The buttons a finger could press now, for the page's screen-reader layer: {"panel", "buttons": [{"name",
// "label", "x", "y", "width", "height"}] in CSS pixels of the canvas, "announce": {"serial", "text"}}.
EMSCRIPTEN_KEEPALIVE const char* norrik_mirror() {
  if (!Running()) return "null";
  if (!theGame->mirror) theGame->mirror = std::make_unique<app::ScreenMirror>(theGame->session->engine());
  nlohmann::ordered_json j = theGame->mirror->Describe();
  const double ratio = emscripten_get_device_pixel_ratio();
  for (auto& b : j["buttons"])
    for (const char* k : {"x", "y", "width", "height"}) b[k] = b[k].get<double>() / ratio;
  theGame->text = j.dump();
  return theGame->text.c_str();
}

// Presses the named button through the mirror, as a tap would: 1 when it was there to press.
EMSCRIPTEN_KEEPALIVE int norrik_press(const char* name) {
  if (!Running() || !theGame->mirror) return 0;
  return theGame->mirror->Press(name) ? 1 : 0;
}

// Holds the game's clock (on non-zero): frames go on being drawn, but no time passes in the game, so a
// test can compare two pictures of the same moment.
EMSCRIPTEN_KEEPALIVE void norrik_hold(int on) {
  if (theGame) theGame->held = on != 0;
}

// A package of the page's later assets is in place (the run's sounds, norrik-sounds.data; the shop's pictures
// and the music, norrik-later.data): pictures drawn as missing so far are looked for again, sources made
// without their sound take it, and the music starts.
EMSCRIPTEN_KEEPALIVE void norrik_assets_arrived() {
  if (!Running()) return;
  theGame->renderer->RetryMissingPictures();
  game::TakeLateSounds(theGame->session->world());
  game::TakeLateMusic(theGame->session->world());
}

// Frame work times so far, in milliseconds: {"frames","median","p90","p99"}, and the render scale the
// frames are drawn at now ("scale"); `reset` starts counting afresh.
EMSCRIPTEN_KEEPALIVE const char* norrik_frame_stats(int reset) {
  if (!Running()) return "null";
  std::vector<double> ms = theGame->frameMs;
  std::sort(ms.begin(), ms.end());
  const auto at = [&ms](double q) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, size_t(q * ms.size()))]; };
  theGame->text = nlohmann::json{{"frames", ms.size()}, {"median", at(0.5)}, {"p90", at(0.9)}, {"p99", at(0.99)},
                                  {"scale", theGame->renderer->RenderScale()}}.dump();
  if (reset) theGame->frameMs.clear();
  return theGame->text.c_str();
}

}  // extern "C"

int main() {
  const nlohmann::json s = Settings();
  app::GameSession::Config config;
  config.seed = uint32_t(std::time(nullptr));
  if (s.contains("seed") && s["seed"].is_string()) config.seed = uint32_t(std::strtoul(Text(s, "seed").c_str(), nullptr, 10));
  config.dataDir = "prefs";  // the storage slot "norrik.prefs"
  config.ads.worker = false;
  config.timeServiceUrl = Text(s, "timeService");
  config.analyticsEndpoint = Text(s, "analyticsEndpoint");
  config.analyticsToken = Text(s, "analyticsToken");
  config.gameServicesUrl = Text(s, "gameServicesUrl");

  theGame = new WebGame;
  std::string error;
  if (!theGame->canvas.Open("#canvas", &error)) {
    norrik_page_event("failed", error.c_str());
    return 0;
  }
  theGame->session = std::make_unique<app::GameSession>(config, std::make_shared<web::WebPlatform>());
  eng::Engine& engine = theGame->session->engine();
  theGame->renderer = plat::GlRenderer::Create({}, &error);
  if (!theGame->renderer) {
    norrik_page_event("failed", ("the game cannot draw here: " + error).c_str());
    return 0;
  }
  theGame->renderer->SetBackfaceCulling(true);
  ApplyRenderScale(s, *theGame->renderer, theGame->session->world().log);
  engine.SetRenderer(theGame->renderer.get());
  theGame->audio = std::make_unique<plat::WebAudio>();
  if (theGame->audio->IsOpen())
    engine.SetAudio(theGame->audio.get());
  else
    theGame->session->world().log.Info("Audio: no output device (" + theGame->audio->OpenError() + "); running silently");
  const glm::ivec2 size = theGame->canvas.DrawableSize();
  engine.SetScreenSize(size.x, size.y);
  const std::string autoplay = Text(s, "autoplay");
  if (!autoplay.empty()) {
    theGame->autoplaySeconds = std::clamp(std::atof(autoplay.c_str()), 0.0, 86400.0);
    if (theGame->autoplaySeconds > 0) theGame->bot = std::make_unique<app::Autoplay>(engine);
  }
  theGame->last = emscripten_get_now();
  norrik_page_event("started", "");
  emscripten_set_main_loop_arg(&Frame, nullptr, 0, false);  // the browser's animation frames
  return 0;
}
