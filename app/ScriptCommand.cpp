/*
 * Turns one line of a driver script into a ScriptCommand without running anything. The line loses
 * its comment, is checked as UTF-8 and split into words; the first word picks the command, and the
 * rest are checked for count, range or spelling. A fault returns nothing and leaves a message in
 * `error`, with the user's own text shortened by Excerpt. A blank line is a success that yields a
 * default command.
 */
#include "app/ScriptCommand.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/GameSession.h"
#include "engine/core/KeyNames.h"
#include "engine/io/Utf8.h"

namespace app {

namespace {
struct Word {
  std::string text;
  size_t end;  // offset just past the word in the line
};

// Each word keeps its end offset so that setpref can go back to the raw line: in "setpref name
// string a  b" the type word ends at 19, and the text from there still has both inner spaces.
std::vector<Word> Words(std::string_view line) {
  std::vector<Word> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    const size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) words.push_back({std::string(line.substr(start, i - start)), i});
  }
  return words;
}

// The whole word as a finite number.
bool ParseDouble(const std::string& s, double& out) {
  // strtod reports overflow only through errno and never clears it, so an old error would refuse a
  // good number. "1.5s" fails because the end stops short of the word's, "nan" and "inf" by the
  // finite check.
  errno = 0;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size() && errno == 0 && std::isfinite(out);
}

// The whole word as a decimal integer that fits a long.
bool ParseLong(const std::string& s, long& out) {
  // Out-of-range input comes back clamped to the limits of long, and only errno tells it from a
  // real value. Base 10 stops "0x10" at the x, so it is refused.
  errno = 0;
  char* end = nullptr;
  out = std::strtol(s.c_str(), &end, 10);
  return !s.empty() && end == s.c_str() + s.size() && errno == 0;
}

// Returns false so that a check can set its message and fail in one expression.
bool Fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}
}  // namespace

std::string Excerpt(std::string_view text) {
  if (text.size() <= kMaxQuoted) return std::string(text);
  // The text is longer than the limit here, so text[cut] exists. Backing up to a character's first
  // byte keeps the message valid UTF-8.
  size_t cut = kMaxQuoted;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // inside a character
  return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::optional<ScriptCommand> ParseScriptLine(std::string_view line, std::string& error) {
  // With no '#', find gives npos and the whole line stays. The cut knows no quoting, so a string
  // value ends at a '#' too: "a#b" is stored as "a".
  line = line.substr(0, line.find('#'));
  if (!eng::IsValidUtf8(line)) return (error = "the line is not valid UTF-8 text", std::nullopt);
  const std::vector<Word> w = Words(line);
  ScriptCommand c;
  if (w.empty()) return c;
  const std::string& cmd = w[0].text;
  // The count includes the command word itself, so a command with one argument wants 2.
  auto want = [&](size_t n, const char* usage) {
    return w.size() == n || Fail(error, std::string("usage: ") + usage);
  };
  using K = ScriptCommand::Kind;
  if (cmd == "wait") {
    if (!want(2, "wait SECONDS")) return std::nullopt;
    double s = 0;
    if (!ParseDouble(w[1].text, s) || s < 0 || s > ScriptCommand::kMaxWaitSeconds)
      return (error = "wait: not a number of seconds from 0 to 3600: " + Excerpt(w[1].text), std::nullopt);
    c.kind = K::Wait;
    // Rounded to the nearest fixed 1/60 s frame: 0.5 s is 30 frames, 0.01 s (0.6 of a frame) is 1,
    // and 0.005 s is 0.
    c.frames = std::lround(s / GameSession::kFixedFrame);
    return c;
  }
  if (cmd == "frames") {
    if (!want(2, "frames N")) return std::nullopt;
    long n = 0;
    if (!ParseLong(w[1].text, n) || n < 0 || n > ScriptCommand::kMaxFrames)
      return (error = "frames: not a frame count from 0 to 216000: " + Excerpt(w[1].text), std::nullopt);
    c.kind = K::Frames;
    c.frames = n;
    return c;
  }
  if (cmd == "tap") {
    if (!want(2, "tap NAME")) return std::nullopt;
    c.kind = K::Tap;
    c.name = w[1].text;
    return c;
  }
  if (cmd == "swipe") {
    if (!want(2, "swipe left|right|up|down")) return std::nullopt;
    const std::string& d = w[1].text;
    if (d != "left" && d != "right" && d != "up" && d != "down")
      return (error = "swipe: direction must be left, right, up or down, not '" + Excerpt(d) + "'",
              std::nullopt);
    c.kind = K::Swipe;
    c.name = d;
    return c;
  }
  if (cmd == "touch") {
    if (!want(2, "touch left|right|up|down")) return std::nullopt;
    const std::string& z = w[1].text;
    if (z != "left" && z != "right" && z != "up" && z != "down")
      return (error = "touch: zone must be left, right, up or down, not '" + Excerpt(z) + "'", std::nullopt);
    c.kind = K::Touch;
    c.name = z;
    return c;
  }
  if (cmd == "key") {
    if (!want(2, "key NAME")) return std::nullopt;
    if (!eng::IsKeyName(w[1].text))
      return (error = "key: unknown key name '" + Excerpt(w[1].text) +
                      "' (Left, Right, Up, Down, Space, Escape, Return, Backspace, Tab, A..Z, 0..9, F1..F12)",
              std::nullopt);
    c.kind = K::Key;
    c.name = w[1].text;
    return c;
  }
  if (cmd == "pref" || cmd == "delpref") {
    if (!want(2, cmd == "pref" ? "pref KEY" : "delpref KEY")) return std::nullopt;
    c.kind = cmd == "pref" ? K::Pref : K::DelPref;
    c.name = w[1].text;
    return c;
  }
  if (cmd == "setpref") {
    const char* usage = "usage: setpref KEY int|float|string VALUE";
    // Four words at least, so a string value is never empty: "setpref KEY string" alone gets the
    // usage message.
    if (w.size() < 4) return (error = usage, std::nullopt);
    c.kind = K::SetPref;
    c.name = w[1].text;
    const std::string& type = w[2].text;
    if (type == "string") {
      // The value is the rest of the line after the type word, without the spaces around it.
      std::string_view v = line.substr(w[2].end);
      v.remove_prefix(std::min(v.size(), v.find_first_not_of(" \t")));
      // Stripping '\r' as well keeps a CRLF line ending out of the stored value. Spaces between
      // words stay.
      v.remove_suffix(v.size() - std::min(v.size(), v.find_last_not_of(" \t\r") + 1));
      c.value = std::string(v);
      return c;
    }
    if (w.size() != 4) return (error = usage, std::nullopt);
    if (type == "int") {
      long v = 0;
      // A long can be wider than an int, so the range is checked before the cast: 3000000000 may
      // parse but is refused here.
      if (!ParseLong(w[3].text, v) || v < INT32_MIN || v > INT32_MAX)
        return (error = "setpref: not an int: " + Excerpt(w[3].text), std::nullopt);
      c.value = int(v);
      return c;
    }
    if (type == "float") {
      double v = 0;
      // 1e39 is a finite double but beyond a float's range, so it must be refused before the cast
      // below.
      if (!ParseDouble(w[3].text, v) || std::fabs(v) > FLT_MAX)
        return (error = "setpref: not a float: " + Excerpt(w[3].text), std::nullopt);
      c.value = float(v);
      return c;
    }
    return (error = "setpref: type must be int, float or string, not '" + Excerpt(type) + "'", std::nullopt);
  }
  if (cmd == "waitweb") {
    if (!want(1, "waitweb")) return std::nullopt;
    c.kind = K::WaitWeb;
    return c;
  }
  if (cmd == "replay") {
    if (!want(2, "replay FILE")) return std::nullopt;
    c.kind = K::Replay;
    c.name = w[1].text;
    return c;
  }
  if (cmd == "dump") {
    if (!want(1, "dump")) return std::nullopt;
    c.kind = K::Dump;
    return c;
  }
  // Names match exactly, case included, so "Wait" ends up here.
  return (error = "unknown command '" + Excerpt(cmd) + "'", std::nullopt);
}

}  // namespace app
