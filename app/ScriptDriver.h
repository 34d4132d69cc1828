#pragma once
#include <glm/glm.hpp>
#include <iosfwd>
#include <string>

#include "app/GameSession.h"

namespace app {

// Runs a driver script against a headless game: one command per line, '#' starts a comment.
//   wait S | frames N | tap NAME | swipe left|right|up|down | touch left|right|up|down | key NAME
//   pref KEY | setpref KEY int|float|string VALUE | delpref KEY | dump | waitweb | replay FILE
// Input commands (tap, swipe, touch, key) take effect in the next frame, which they advance.
class ScriptDriver {
 public:
  ScriptDriver(GameSession& session, std::ostream& out, std::ostream& err)
      : session_(session), out_(out), err_(err) {}

  // 0 when the whole script ran; 2 on a line ParseScriptLine refuses or a failed tap, swipe or touch.
  int Run(std::istream& in, const std::string& sourceName);
  // One command line; false with `error` set on failure.
  bool Execute(const std::string& line, std::string& error);

 private:
  bool Swipe(const std::string& direction, std::string& error);
  bool Touch(const std::string& zone, std::string& error);
  // The window point at a share (0..1 across, 0..1 up) of the swipe area's rectangle, when a press there lands
  // on the area; false with `error` set otherwise.
  bool SwipeAreaPoint(const char* command, glm::vec2 share, glm::vec2& screenPoint, std::string& error);
  // One finger down at `from`, moved to `to` when that is elsewhere, lifted there; then the frame that reads it.
  void Press(glm::vec2 from, glm::vec2 to);
  bool WaitWeb(std::string& error);
  bool PlayReplay(const std::string& path, std::string& error);
  static constexpr int kWaitWebSeconds = 15;  // longer than any request's own time-out
  void Frames(long n);

  GameSession& session_;
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace app
