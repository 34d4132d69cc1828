#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/services/KeyValueStore.h"

namespace app {

// One parsed, checked line of a driver script. Parsing touches no game state, so every bound and
// name is checked before anything runs.
struct ScriptCommand {
  enum class Kind {
    Blank,
    Wait,
    Frames,
    Tap,
    Swipe,
    Touch,
    Key,
    Pref,
    SetPref,
    DelPref,
    Dump,
    WaitWeb,
    Replay
  };
  Kind kind = Kind::Blank;  // Blank: nothing but spaces and a comment
  long frames = 0;          // wait, frames: how many 1/60 s frames to advance
  std::string
      name;  // tap: object name; swipe: direction; touch: zone; key: key name; pref, setpref, delpref: key; replay: file
  eng::KeyValueStore::Value value;  // setpref: the typed value

  static constexpr double kMaxWaitSeconds = 3600.0;  // one hour of frames
  static constexpr long kMaxFrames = 216000;         // the same hour, counted in frames
};

// What a message quotes of a script's text: at most kMaxQuoted bytes, cut at a character's start and
// marked with "..." and the full length when longer, so a refused line of any size makes a short message.
constexpr size_t kMaxQuoted = 200;
std::string Excerpt(std::string_view text);

// Parses one script line; '#' starts a comment. Nothing, with `error` set, when the line is
// not UTF-8, names an unknown command, key or direction, or has a missing, extra or out-of-range argument.
std::optional<ScriptCommand> ParseScriptLine(std::string_view line, std::string& error);

}  // namespace app
