#include "app/ScriptDriver.h"

#include <cmath>
#include <iostream>
#include <sstream>
#include <vector>

#include "app/Snapshot.h"
#include "engine/io/KeyValueStore.h"
#include "engine/ui/UiTree.h"
#include "engine/ui/Widgets.h"

namespace app {

namespace {
std::vector<std::string> Words(const std::string& line) {
  std::istringstream s(line);
  std::vector<std::string> w;
  for (std::string t; s >> t;) w.push_back(t);
  return w;
}

bool ParseDouble(const std::string& s, double& out) {
  try {
    size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}

bool ParseLong(const std::string& s, long& out) {
  try {
    size_t used = 0;
    out = std::stol(s, &used);
    return used == s.size();
  } catch (...) {
    return false;
  }
}

constexpr float kSwipeLength = 300.0f;  // pixels on the 1080 x 1920 headless screen
}  // namespace

void ScriptDriver::Frames(long n) {
  for (long i = 0; i < n; ++i) session_.StepFixed();
}

int ScriptDriver::Run(std::istream& in, const std::string& sourceName) {
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::string error;
    if (!Execute(line, error)) {
      err_ << sourceName << ":" << number << ": " << error << std::endl;
      return 2;
    }
  }
  return 0;
}

bool ScriptDriver::Execute(const std::string& line, std::string& error) {
  const std::vector<std::string> w = Words(line);
  if (w.empty()) return true;
  const std::string& cmd = w[0];
  auto want = [&](size_t n, const char* usage) {
    if (w.size() == n) return true;
    error = std::string("usage: ") + usage;
    return false;
  };
  eng::World& world = session_.world();
  if (cmd == "wait") {
    if (!want(2, "wait SECONDS")) return false;
    double s = 0;
    if (!ParseDouble(w[1], s) || s < 0) return (error = "wait: not a number of seconds: " + w[1], false);
    Frames(std::lround(s / GameSession::kFixedFrame));
    return true;
  }
  if (cmd == "frames") {
    if (!want(2, "frames N")) return false;
    long n = 0;
    if (!ParseLong(w[1], n) || n < 0) return (error = "frames: not a frame count: " + w[1], false);
    Frames(n);
    return true;
  }
  if (cmd == "tap") {
    if (!want(2, "tap NAME")) return false;
    // The active, interactable button on an active object of that name; of several (popups stack),
    // the newest, which is the one in front.
    eng::Button* target = nullptr;
    for (eng::Button* b : world.FindObjectsOfType<eng::Button>())
      if (b->gameObject()->name == w[1] && b->isActiveAndEnabled() && b->interactable) target = b;
    if (!target) return (error = "tap: no active, interactable button named '" + w[1] + "'", false);
    target->Click();
    Frames(1);
    return true;
  }
  if (cmd == "swipe") {
    if (!want(2, "swipe left|right|up|down")) return false;
    return Swipe(w[1], error);
  }
  if (cmd == "key") {
    if (!want(2, "key NAME")) return false;
    eng::InputEvent down;
    down.kind = eng::InputEvent::Kind::KeyDown;
    down.key = w[1];
    eng::InputEvent up = down;
    up.kind = eng::InputEvent::Kind::KeyUp;
    session_.engine().QueueInput(down);
    session_.engine().QueueInput(up);
    Frames(1);
    return true;
  }
  eng::KeyValueStore& prefs = session_.prefs();
  if (cmd == "pref") {
    if (!want(2, "pref KEY")) return false;
    nlohmann::ordered_json j;
    j["pref"] = w[1];
    j["value"] = nullptr;
    for (const auto& e : prefs.Entries())
      if (e.key == w[1]) std::visit([&](const auto& v) { j["value"] = v; }, e.value);
    out_ << j.dump() << std::endl;
    return true;
  }
  if (cmd == "setpref") {
    if (w.size() < 4) return (error = "usage: setpref KEY int|float|string VALUE", false);
    const std::string& type = w[2];
    if (type == "string") {
      // The value is the rest of the line after the type word.
      const size_t at = line.find(type, line.find(w[1]) + w[1].size()) + type.size();
      std::string value = line.substr(at);
      value.erase(0, value.find_first_not_of(" \t"));
      value.erase(value.find_last_not_of(" \t\r") + 1);
      prefs.SetString(w[1], value);
      return true;
    }
    if (w.size() != 4) return (error = "usage: setpref KEY int|float|string VALUE", false);
    if (type == "int") {
      long v = 0;
      if (!ParseLong(w[3], v) || v < INT32_MIN || v > INT32_MAX) return (error = "setpref: not an int: " + w[3], false);
      prefs.SetInt(w[1], int(v));
      return true;
    }
    if (type == "float") {
      double v = 0;
      if (!ParseDouble(w[3], v)) return (error = "setpref: not a float: " + w[3], false);
      prefs.SetFloat(w[1], float(v));
      return true;
    }
    error = "setpref: type must be int, float or string, not '" + type + "'";
    return false;
  }
  if (cmd == "delpref") {
    if (!want(2, "delpref KEY")) return false;
    prefs.DeleteKey(w[1]);
    return true;
  }
  if (cmd == "dump") {
    if (!want(1, "dump")) return false;
    out_ << Snapshot(session_.engine()).dump() << std::endl;
    return true;
  }
  error = "unknown command '" + cmd + "'";
  return false;
}

bool ScriptDriver::Swipe(const std::string& direction, std::string& error) {
  glm::vec2 d;
  if (direction == "left") d = {-1, 0};
  else if (direction == "right") d = {1, 0};
  else if (direction == "up") d = {0, -1};  // screen y grows downwards
  else if (direction == "down") d = {0, 1};
  else return (error = "swipe: direction must be left, right, up or down, not '" + direction + "'", false);

  eng::World& world = session_.world();
  eng::GameObject* area = world.Find("SwipeArea");
  if (!area) return (error = "swipe: no active swipe area", false);
  eng::EventSystem& events = session_.engine().events();
  eng::Rect rect;
  if (!eng::ResolveRect(area, events.screenSize(), rect)) return (error = "swipe: the swipe area is not on a canvas", false);
  const glm::vec2 start = events.ToScreen(rect.center());
  // A player's drag goes where the pointer lands: make sure that is the swipe area.
  eng::GameObject* hit = events.Hit(start);
  bool onArea = false;
  for (const eng::Transform* t = hit ? &hit->transform : nullptr; t; t = t->parent())
    onArea |= t->gameObject() == area;
  if (!onArea)
    return (error = "swipe: the swipe area is covered by '" + (hit ? hit->name : std::string("nothing")) + "'", false);
  const glm::vec2 end = start + d * kSwipeLength;
  eng::InputEvent e;
  e.pointerId = 0;
  e.kind = eng::InputEvent::Kind::PointerDown;
  e.x = start.x, e.y = start.y;
  session_.engine().QueueInput(e);
  e.kind = eng::InputEvent::Kind::PointerMove;
  e.x = end.x, e.y = end.y;
  session_.engine().QueueInput(e);
  e.kind = eng::InputEvent::Kind::PointerUp;
  session_.engine().QueueInput(e);
  Frames(1);
  return true;
}

}  // namespace app
