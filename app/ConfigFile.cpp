#include "app/ConfigFile.h"

#include <fstream>
#include <toml++/toml.h>
#include <vector>

#include "app/Options.h"
#include "platform/ServerGameServices.h"

namespace app {

namespace {
// How deep the text nests, counted without parsing: open brackets and braces plus the dots of the
// dotted key being read. Strings and comments are skipped; numbers with a dot only ever overcount.
int NestingDepth(std::string_view text) {
  int brackets = 0, dots = 0, deepest = 0;
  size_t i = 0;
  auto starts = [&](std::string_view s) { return text.substr(i, s.size()) == s; };
  while (i < text.size()) {
    const char c = text[i];
    if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
      continue;
    }
    if (c == '"' || c == '\'') {
      const bool multi = starts(c == '"' ? "\"\"\"" : "'''");
      const std::string_view close = multi ? text.substr(i, 3) : text.substr(i, 1);
      i += close.size();
      while (i < text.size() && !starts(close)) {
        if (!multi && text[i] == '\n') break;       // an unclosed string ends at the line; the parser says why
        if (c == '"' && text[i] == '\\') ++i;       // an escaped character never closes the string
        ++i;
      }
      i += close.size();
      continue;
    }
    switch (c) {
      case '[':
      case '{':
        ++brackets;
        dots = 0;
        break;
      case ']':
      case '}':
        brackets = std::max(0, brackets - 1);
        dots = 0;
        break;
      case '\n':
      case '=':
      case ',':
        dots = 0;
        break;
      case '.':
        ++dots;
        break;
      default:
        break;
    }
    deepest = std::max(deepest, brackets + dots + 1);
    ++i;
  }
  return deepest;
}

std::string Where(const std::string& sourceName, const toml::node& n) {
  return sourceName + " (line " + std::to_string(n.source().begin.line) + ")";
}
}  // namespace

bool ParseConfig(std::string_view text, const std::string& sourceName, ConfigFile& out, std::string& error) {
  if (text.size() > ConfigFile::kMaxBytes) {
    error = sourceName + ": larger than " + std::to_string(ConfigFile::kMaxBytes) + " bytes";
    return false;
  }
  if (NestingDepth(text) > ConfigFile::kMaxNesting) {
    error = sourceName + ": nested deeper than " + std::to_string(ConfigFile::kMaxNesting) + " levels";
    return false;
  }
  toml::table t;
  try {
    t = toml::parse(text, sourceName);
  } catch (const toml::parse_error& e) {
    error = sourceName + ": " + std::string(e.description()) + " (line " + std::to_string(e.source().begin.line) + ")";
    return false;
  }
  for (const char* section : {"data", "game", "window", "audio", "time_service", "render", "game_services", "ads",
                              "analytics"})
    if (const toml::node* n = t.get(section); n && !n->is_table()) {
      error = Where(sourceName, *n) + ": [" + section + "] must be a table";
      return false;
    }
  auto bad = [&](const toml::node& n, const std::string& what) {
    error = Where(sourceName, n) + ": " + what;
    return false;
  };
  if (const toml::node* n = t.at_path("data.dir").node()) {
    if (!n->is_string()) return bad(*n, "data.dir must be a string");
    out.dataDir = n->value<std::string>();
  }
  if (const toml::node* n = t.at_path("game.seed").node()) {
    const auto v = n->is_integer() ? n->value<int64_t>() : std::nullopt;
    if (!v || *v < 0 || *v > int64_t(UINT32_MAX)) return bad(*n, "game.seed must be an integer from 0 to 4294967295");
    out.seed = uint32_t(*v);
  }
  for (const char* side : {"width", "height"}) {
    const toml::node* n = t.at_path(std::string("window.") + side).node();
    if (!n) continue;
    const auto v = n->is_integer() ? n->value<int64_t>() : std::nullopt;
    if (!v || *v < kMinWindowSide || *v > kMaxWindowSide)
      return bad(*n, std::string("window.") + side + " must be an integer from " + std::to_string(kMinWindowSide) +
                         " to " + std::to_string(kMaxWindowSide));
    (side[0] == 'w' ? out.width : out.height) = int(*v);
  }
  if (const toml::node* n = t.at_path("window.fullscreen").node()) {
    if (!n->is_boolean()) return bad(*n, "window.fullscreen must be true or false");
    out.fullscreen = n->value<bool>();
  }
  if (const toml::node* n = t.at_path("audio.master_volume").node()) {
    const auto v = n->is_number() ? n->value<double>() : std::nullopt;
    if (!v || !(*v >= 0.0 && *v <= 1.0)) return bad(*n, "audio.master_volume must be a number from 0 to 1");
    out.masterVolume = float(*v);
  }
  if (const toml::node* n = t.at_path("time_service.url").node()) {
    if (!n->is_string()) return bad(*n, "time_service.url must be a string");
    out.timeServiceUrl = n->value<std::string>();
  }
  if (const toml::node* n = t.at_path("game_services.sign_in").node()) {
    const std::optional<std::string> v = n->value<std::string>();
    if (!n->is_string() || (*v != "succeed" && *v != "fail" && *v != "never"))
      return bad(*n, "game_services.sign_in must be \"succeed\", \"fail\" or \"never\"");
    out.signIn = v;
  }
  if (const toml::node* n = t.at_path("game_services.folder").node()) {
    if (!n->is_string() || n->value<std::string>()->empty())
      return bad(*n, "game_services.folder must be a folder path");
    out.cloudFolder = n->value<std::string>();
  }
  if (const toml::node* n = t.at_path("game_services.url").node()) {
    if (!n->is_string() || !plat::ServerGameServices::AcceptableUrl(*n->value<std::string>()))
      return bad(*n, "game_services.url must be an https URL (http only to this machine)");
    out.gameServicesUrl = n->value<std::string>();
  }
  if (const toml::node* n = t.at_path("render.scale").node()) {
    const double v = n->is_number() ? n->value_or(0.0) : 0.0;
    if (n->value<std::string>() == "auto")
      out.renderScaleAuto = true;
    else if (v >= 0.5 && v <= 1.0)
      out.renderScale = float(v);
    else
      return bad(*n, "render.scale must be a number from 0.5 to 1, or \"auto\"");
  }
  return true;
}

bool ReadConfigFile(const std::string& path, ConfigFile& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  // One byte past the limit is enough to know the file is too large, whatever kind of file it is.
  std::string text(ConfigFile::kMaxBytes + 1, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  text.resize(size_t(in.gcount()));
  if (in.bad()) {
    error = path + ": cannot be read";
    return false;
  }
  return ParseConfig(text, path, out, error);
}

}  // namespace app
