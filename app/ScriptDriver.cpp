#include "app/ScriptDriver.h"

#include <chrono>
#include <iostream>
#include <thread>
#include <type_traits>

#include "app/GhostRun.h"
#include "app/ScriptCommand.h"
#include "app/Snapshot.h"
#include "engine/io/Json.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/UiTree.h"
#include "engine/ui/Widgets.h"
#include "replay/Playback.h"
#include "replay/Verifier.h"

namespace app {

namespace {
constexpr float kSwipeLength = 300.0f;  // pixels on the 1080 x 1920 headless screen

// Which of the four values a swipe's or touch's word names; the parser lets only these four words through.
glm::vec2 ForDirection(const std::string& direction, glm::vec2 left, glm::vec2 right, glm::vec2 up,
                       glm::vec2 down) {
  if (direction == "left") return left;
  if (direction == "right") return right;
  if (direction == "up") return up;
  return down;
}
}  // namespace

void ScriptDriver::Frames(long n) {
  for (long i = 0; i < n; ++i) session_.StepFixed();
}

int ScriptDriver::Run(std::istream& in, const std::string& sourceName) {
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string error;
    if (!Execute(line, error)) {
      err_ << sourceName << ":" << number << ": " << error << std::endl;
      return 2;
    }
  }
  return 0;
}

bool ScriptDriver::Execute(const std::string& line, std::string& error) {
  const std::optional<ScriptCommand> parsed = ParseScriptLine(line, error);
  if (!parsed) return false;
  const ScriptCommand& c = *parsed;
  eng::World& world = session_.world();
  eng::KeyValueStore& prefs = session_.prefs();
  using K = ScriptCommand::Kind;
  switch (c.kind) {
    case K::Blank:
      return true;
    case K::Wait:
    case K::Frames:
      Frames(c.frames);
      return true;
    case K::Tap: {
      // The active, interactable button on an active object of that name; of several (popups stack),
      // the newest, which is the one in front.
      eng::Button* target = nullptr;
      for (eng::Button* b : world.FindObjectsOfType<eng::Button>())
        if (b->gameObject()->name == c.name && b->isActiveAndEnabled() && b->interactable) target = b;
      if (!target)
        return (error = "tap: no active, interactable button named '" + Excerpt(c.name) + "'", false);
      target->Click();
      Frames(1);
      return true;
    }
    case K::Swipe:
      return Swipe(c.name, error);
    case K::Touch:
      return Touch(c.name, error);
    case K::Key: {
      eng::InputEvent down;
      down.kind = eng::InputEvent::Kind::KeyDown;
      down.key = c.name;
      eng::InputEvent up = down;
      up.kind = eng::InputEvent::Kind::KeyUp;
      session_.engine().QueueInput(down);
      session_.engine().QueueInput(up);
      Frames(1);
      return true;
    }
    case K::Pref: {
      nlohmann::ordered_json j;
      j["pref"] = c.name;
      j["value"] = nullptr;
      for (const auto& e : prefs.Entries())
        if (e.key == c.name) std::visit([&](const auto& v) { j["value"] = v; }, e.value);
      out_ << eng::DumpJson(j) << std::endl;
      return true;
    }
    case K::SetPref:
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int>)
              prefs.SetInt(c.name, v);
            else if constexpr (std::is_same_v<T, float>)
              prefs.SetFloat(c.name, v);
            else
              prefs.SetString(c.name, v);
          },
          c.value);
      return true;
    case K::DelPref:
      prefs.DeleteKey(c.name);
      return true;
    case K::Dump: {
      nlohmann::ordered_json j = Snapshot(session_.engine());
      // The run being recorded: its steps and inputs so far, its size as a file and its digest now.
      if (replay::Recorder* rec = session_.recorder()) {
        nlohmann::ordered_json r;
        r["recording"] = rec->recording();
        if (std::optional<replay::Replay> now = rec->Current()) {
          r["steps"] = now->steps;
          r["inputs"] = now->inputs.size();
          r["bytes"] = replay::Encode(*now).size();
          r["digest"] = nlohmann::ordered_json::parse(now->digest.ToJson());
        }
        j["replay"] = r;
      }
      // A leaderboard place's run playing in place of the game.
      if (const GhostRun* g = session_.ghost()) {
        nlohmann::ordered_json ghost;
        ghost["name"] = g->name();
        ghost["played"] = g->played();
        ghost["steps"] = g->steps();
        ghost["done"] = g->done();
        j["ghost"] = ghost;
      } else {
        j["ghost"] = nullptr;
      }
      out_ << eng::DumpJson(j) << std::endl;
      return true;
    }
    case K::Replay:
      return PlayReplay(c.name, error);
    case K::WaitWeb:
      return WaitWeb(error);
  }
  return true;
}

// Plays the file's run in this session (its stored preferences become the replay's), then prints the digest it
// reached and whether that is the file's. The session's own recording ends; the next run is recorded again.
bool ScriptDriver::PlayReplay(const std::string& path, std::string& error) {
  std::optional<std::vector<uint8_t>> bytes = replay::ReadFile(path, error, replay::Limits{}.maxBytes, true);
  if (!bytes) return (error = "replay: " + error, false);
  std::optional<replay::Replay> r = replay::Decode(*bytes, error);
  if (!r) return (error = "replay: " + path + ": " + error, false);
  if (replay::Recorder* rec = session_.recorder()) rec->Stop();
  replay::Playback play(*r, session_.engine(), [this](bool) { session_.StepFixed(); });
  play.Begin();
  while (!play.done()) play.Step();
  nlohmann::ordered_json j;
  j["replay"] = path;
  j["steps"] = r->steps;
  j["digest"] = nlohmann::ordered_json::parse(play.reached()->ToJson());
  const std::string diff = replay::Differences(r->digest, *play.reached());
  j["match"] = diff.empty() && play.early().empty();
  if (!j["match"].get<bool>()) j["differs"] = play.early().empty() ? diff : play.early();
  out_ << eng::DumpJson(j) << std::endl;
  return true;
}

bool ScriptDriver::WaitWeb(std::string& error) {
  // Waits in real time, not in frames, so a script sees the same frames however slow the network is:
  // once every answer is in, one frame hands them to the game (and to the routines waiting on them).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kWaitWebSeconds);
  eng::HttpClient& http = session_.http();
  for (;;) {
    if (http.inFlight() == 0) {
      if (session_.world().mainThread.pending() == 0) return true;
      Frames(1);
      continue;
    }
    if (std::chrono::steady_clock::now() > deadline)
      return (
          error = "waitweb: web requests still unanswered after " + std::to_string(kWaitWebSeconds) + " s",
          false);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool ScriptDriver::Swipe(const std::string& direction, std::string& error) {
  // Screen y grows downwards.
  const glm::vec2 d = ForDirection(direction, {-1, 0}, {1, 0}, {0, -1}, {0, 1});
  glm::vec2 start;
  if (!SwipeAreaPoint("swipe", {0.5f, 0.5f}, start, error)) return false;
  Press(start, start + d * kSwipeLength);
  return true;
}

// A press and release at the middle of one zone of the swipe area: its left or right third, or the upper or
// lower half of its middle third.
bool ScriptDriver::Touch(const std::string& zone, std::string& error) {
  const glm::vec2 share =
      ForDirection(zone, {1.0f / 6.0f, 0.5f}, {5.0f / 6.0f, 0.5f}, {0.5f, 0.75f}, {0.5f, 0.25f});
  glm::vec2 at;
  if (!SwipeAreaPoint("touch", share, at, error)) return false;
  Press(at, at);
  return true;
}

void ScriptDriver::Press(glm::vec2 from, glm::vec2 to) {
  eng::InputEvent e;
  e.pointerId = 0;
  e.kind = eng::InputEvent::Kind::PointerDown;
  e.x = from.x, e.y = from.y;
  session_.engine().QueueInput(e);
  if (to != from) {
    e.kind = eng::InputEvent::Kind::PointerMove;
    e.x = to.x, e.y = to.y;
    session_.engine().QueueInput(e);
  }
  e.kind = eng::InputEvent::Kind::PointerUp;
  session_.engine().QueueInput(e);
  Frames(1);
}

bool ScriptDriver::SwipeAreaPoint(const char* command, glm::vec2 share, glm::vec2& screenPoint,
                                  std::string& error) {
  const std::string what = command;
  eng::World& world = session_.world();
  eng::GameObject* area = world.Find("SwipeArea");
  if (!area) return (error = what + ": no active swipe area", false);
  eng::EventSystem& events = session_.engine().events();
  eng::Rect rect;
  if (!eng::ResolveRect(area, events.screenSize(), rect))
    return (error = what + ": the swipe area is not on a canvas", false);
  screenPoint = events.ToScreen({rect.x + rect.w * share.x, rect.y + rect.h * share.y});
  // A player's press goes where the pointer lands: make sure that is the swipe area.
  eng::GameObject* hit = events.Hit(screenPoint);
  bool onArea = false;
  for (const eng::Transform* t = hit ? &hit->transform : nullptr; t; t = t->parent())
    onArea |= t->gameObject() == area;
  if (!onArea)
    return (
        error = what + ": the swipe area is covered by '" + (hit ? hit->name : std::string("nothing")) + "'",
        false);
  return true;
}

}  // namespace app
