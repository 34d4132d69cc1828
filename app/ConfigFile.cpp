/*
 * Turns the text of a TOML config into optional values, stopping at the first fault with a message
 * that names the source. ReadConfigFile only loads a bounded number of bytes and hands them to
 * ParseConfig, which runs its checks from cheap to costly: size, nesting, syntax, section types,
 * then one block per key. A key that is absent leaves its field as the caller had it, so the
 * caller can tell "not set" from any value. Unknown names are gathered last, as warnings with the
 * nearest name by edit distance, and do not make the parse fail.
 */
#include "app/ConfigFile.h"

#include <toml++/toml.h>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

#include "app/Options.h"
#include "platform/desktop/AnalyticsUploader.h"
#include "platform/desktop/WebAddress.h"
#include "platform/shared/ServerGameServices.h"

namespace app {

namespace {
// How deep the text nests, counted without parsing: open brackets and braces plus the dots of the
// dotted key being read. Strings and comments are skipped; numbers with a dot only ever overcount.
int NestingDepth(std::string_view text) {
  // The depth at each character is brackets + dots + 1. For `a.b = [[1]]` the dot gives 0 + 1 + 1
  // = 2, the `=` clears the dots, and the second bracket gives 2 + 0 + 1 = 3, which is returned.
  // Text that is empty or holds only comments gives 0.
  int brackets = 0, dots = 0, deepest = 0;
  size_t i = 0;
  auto starts = [&](std::string_view s) { return text.substr(i, s.size()) == s; };
  while (i < text.size()) {
    const char c = text[i];
    // The newline that ends a comment is left in place, so the switch below still sees it and
    // clears the dots.
    if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
      continue;
    }
    // Brackets and dots inside a string are plain text, so the whole string is stepped over here.
    // Three quotes in a row are tested first; otherwise `"""` would be read as an empty string
    // followed by a new one.
    if (c == '"' || c == '\'') {
      const bool multi = starts(c == '"' ? "\"\"\"" : "'''");
      const std::string_view close = multi ? text.substr(i, 3) : text.substr(i, 1);
      i += close.size();
      while (i < text.size() && !starts(close)) {
        if (!multi && text[i] == '\n') break;  // an unclosed string ends at the line; the parser says why
        // Only double-quoted strings have escapes in TOML; in a single-quoted one a backslash is
        // an ordinary character and must not hide the closing quote.
        if (c == '"' && text[i] == '\\') ++i;  // an escaped character never closes the string
        ++i;
      }
      // This can carry i past the end when the string is unclosed. Reads of text sit behind an `i
      // < text.size()` test, which they need because substr throws for a start beyond the end.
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
        // Held at zero so that stray closing brackets cannot build up a negative count and hide
        // real nesting later in the text.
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

// Counts the insertions, deletions and substitutions between two names with a single row of the
// usual table. Before step i, row[j] is the distance from the first i - 1 letters of a to the
// first j of b; `diagonal` keeps the value up and to the left, which the row has already
// overwritten. For "ab" and "b" the row goes from 0 1 to 1 1 to 2 1, so the answer is 1.
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::vector<std::string_view> KnownKeys() {
  return {std::begin(ConfigFile::kKeys), std::end(ConfigFile::kKeys)};
}

// The part before the dot, once per section in order of first appearance: the three "window." keys
// give one "window". The views point into kKeys, which is static, so they stay valid after the
// return.
std::vector<std::string_view> KnownSections() {
  std::vector<std::string_view> sections;
  for (std::string_view key : ConfigFile::kKeys) {
    const std::string_view section = key.substr(0, key.find('.'));
    if (std::find(sections.begin(), sections.end(), section) == sections.end()) sections.push_back(section);
  }
  return sections;
}

bool Known(std::string_view name, const std::vector<std::string_view>& known) {
  return std::find(known.begin(), known.end(), name) != known.end();
}

// Names in a message are cut short (a typo is a few letters) and kept on one line.
std::string Quoted(std::string_view name) {
  constexpr size_t kLongest = 64;
  std::string out =
      name.size() > kLongest ? std::string(name.substr(0, kLongest)) + "..." : std::string(name);
  // The cast matters where char is signed: without it the bytes of non-ASCII letters would be
  // negative, fall below 0x20 and turn into question marks.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

// Everything the file holds that no known key reads: an unknown section once, an unknown key in a known
// section, a key outside any section.
void ListUnknown(const toml::table& t, const std::string& sourceName, std::vector<std::string>& out) {
  const std::vector<std::string_view> sections = KnownSections(), keys = KnownKeys();
  std::vector<std::pair<uint32_t, std::string>> warnings;  // by line: the table keeps its keys sorted
  auto warn = [&](const toml::node& n, const std::string& what) {
    warnings.emplace_back(n.source().begin.line, Where(sourceName, n) + ": " + what);
  };
  // A top-level name that is no section is reported and its contents are not visited, so a
  // mistyped section gives one warning, not one for each key in it. A table is compared with the
  // section names, anything else with the full "section.key" names.
  for (const auto& [k, v] : t) {
    const std::string_view name = k.str();
    if (!Known(name, sections)) {
      if (v.is_table())
        warn(v, "unknown section [" + Quoted(name) + "], left alone; did you mean [" +
                    std::string(NearestName(name, sections)) + "]?");
      else
        warn(v, "unknown key " + Quoted(name) + ", left alone; did you mean " +
                    std::string(NearestName(name, keys)) + "?");
      continue;
    }
    const toml::table* section = v.as_table();
    if (!section) continue;  // refused by the parser below
    for (const auto& [k2, v2] : *section) {
      const std::string full = std::string(name) + "." + std::string(k2.str());
      if (!Known(full, keys))
        warn(v2, "unknown key " + Quoted(full) + ", left alone; did you mean " +
                     std::string(NearestName(full, keys)) + "?");
    }
  }
  // Stable, so that names sharing a line keep the table's order and the output does not vary
  // between runs.
  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [line, text] : warnings) out.push_back(std::move(text));
}
}  // namespace

// The result borrows the candidate's characters, so it must not outlive the storage behind
// `known`.
std::string_view NearestName(std::string_view name, const std::vector<std::string_view>& known) {
  std::string_view best;
  // Starting at the largest value lets the first candidate win whatever its distance; the strict
  // comparison below then keeps the earlier of two equals.
  size_t bestDistance = SIZE_MAX;
  for (std::string_view candidate : known)
    if (const size_t d = EditDistance(name, candidate); d < bestDistance) {
      best = candidate;
      bestDistance = d;
    }
  return best;
}

// Fields are written as their keys pass, so after a false return `out` may already hold the values
// read before the fault and should not be used. It is not cleared on entry either, and warnings
// are appended.
bool ParseConfig(std::string_view text, const std::string& sourceName, ConfigFile& out, std::string& error) {
  if (text.size() > ConfigFile::kMaxBytes) {
    error = sourceName + ": larger than " + std::to_string(ConfigFile::kMaxBytes) + " bytes";
    return false;
  }
  // Must come before toml::parse, since its recursion follows the nesting. Exactly kMaxNesting
  // levels still pass.
  if (NestingDepth(text) > ConfigFile::kMaxNesting) {
    error = sourceName + ": nested deeper than " + std::to_string(ConfigFile::kMaxNesting) + " levels";
    return false;
  }
  toml::table t;
  try {
    t = toml::parse(text, sourceName);
  } catch (const toml::parse_error& e) {
    error = sourceName + ": " + std::string(e.description()) + " (line " +
            std::to_string(e.source().begin.line) + ")";
    return false;
  }
  // With `window = 3` the lookups below would find no "window.width" and the mistake would go
  // unnoticed, so a known section of the wrong type is refused first.
  for (std::string_view section : KnownSections())
    if (const toml::node* n = t.get(section); n && !n->is_table()) {
      error = Where(sourceName, *n) + ": [" + std::string(section) + "] must be a table";
      return false;
    }
  // Gives false every time, so a key's check can set the error and leave in one return statement.
  auto bad = [&](const toml::node& n, const std::string& what) {
    error = Where(sourceName, n) + ": " + what;
    return false;
  };
  if (const toml::node* n = t.at_path("data.dir").node()) {
    if (!n->is_string() || n->value<std::string>()->empty()) return bad(*n, "data.dir must be a folder path");
    out.dataDir = n->value<std::string>();
  }
  if (const toml::node* n = t.at_path("game.seed").node()) {
    // The type is tested first because value<int64_t>() also converts, for example 7.0 to 7. The
    // range is then checked in 64 bits before narrowing: 4294967296 is refused here, where the
    // cast alone would make it 0.
    const auto v = n->is_integer() ? n->value<int64_t>() : std::nullopt;
    if (!v || *v < 0 || *v > int64_t(UINT32_MAX))
      return bad(*n, "game.seed must be an integer from 0 to 4294967295");
    out.seed = uint32_t(*v);
  }
  // Both sides share the same limits; the first letter of the name picks the field that is
  // written.
  for (const char* side : {"width", "height"}) {
    const toml::node* n = t.at_path(std::string("window.") + side).node();
    if (!n) continue;
    const auto v = n->is_integer() ? n->value<int64_t>() : std::nullopt;
    if (!v || *v < kMinWindowSide || *v > kMaxWindowSide)
      return bad(*n, std::string("window.") + side + " must be an integer from " +
                         std::to_string(kMinWindowSide) + " to " + std::to_string(kMaxWindowSide));
    (side[0] == 'w' ? out.width : out.height) = int(*v);
  }
  if (const toml::node* n = t.at_path("window.fullscreen").node()) {
    if (!n->is_boolean()) return bad(*n, "window.fullscreen must be true or false");
    out.fullscreen = n->value<bool>();
  }
  if (const toml::node* n = t.at_path("audio.master_volume").node()) {
    const auto v = n->is_number() ? n->value<double>() : std::nullopt;
    // Whole numbers such as 1 count too. The range is written as a negated "inside" test because
    // TOML allows nan, which fails both comparisons and is therefore refused; "below 0 or above 1"
    // would let it through.
    if (!v || !(*v >= 0.0 && *v <= 1.0)) return bad(*n, "audio.master_volume must be a number from 0 to 1");
    out.masterVolume = float(*v);
  }
  if (const toml::node* n = t.at_path("time_service.url").node()) {
    if (!n->is_string()) return bad(*n, "time_service.url must be a string");
    // A user name or password in a web address would go in clear, or hide the host it really goes to.
    if (const auto a = plat::WebAddress::Parse(*n->value<std::string>()); a && a->userInfo)
      return bad(*n, "time_service.url must not hold a user name or password");
    out.timeServiceUrl = n->value<std::string>();
  }
  if (const toml::node* n = t.at_path("game_services.sign_in").node()) {
    // Empty when the node is not a string, so is_string() has to stay first in the condition
    // below: it keeps *v from being read then.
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
  // DesktopPlatform::MakeServices asks the same AcceptableUrl before it uses the address, so the
  // two agree on what is allowed.
  if (const toml::node* n = t.at_path("game_services.url").node()) {
    if (!n->is_string() || !plat::ServerGameServices::AcceptableUrl(*n->value<std::string>()))
      return bad(*n, "game_services.url must be an https URL (http only to this machine)");
    out.gameServicesUrl = n->value<std::string>();
  }
  if (const toml::node* n = t.at_path("render.scale").node()) {
    // Anything that is not a number becomes 0, which is outside the range, so it ends in the
    // refusal unless it is the word "auto". One parse sets either renderScaleAuto or renderScale,
    // not both.
    const double v = n->is_number() ? n->value_or(0.0) : 0.0;
    if (n->value<std::string>() == "auto")
      out.renderScaleAuto = true;
    else if (v >= 0.5 && v <= 1.0)
      out.renderScale = float(v);
    else
      return bad(*n, "render.scale must be a number from 0.5 to 1, or \"auto\"");
  }
  if (const toml::node* n = t.at_path("ads.fill").node()) {
    const auto v = n->value<std::string>();
    if (!n->is_string() || (*v != "loaded" && *v != "no_fill" && *v != "fail_to_show"))
      return bad(*n, "ads.fill must be \"loaded\", \"no_fill\" or \"fail_to_show\"");
    out.adFill = v;
  }
  if (const toml::node* n = t.at_path("ads.duration").node()) {
    const auto v = n->is_number() ? n->value<double>() : std::nullopt;
    // Zero is allowed, and the negated form turns away nan as well as inf.
    if (!v || !(*v >= 0.0 && *v <= 600.0))
      return bad(*n, "ads.duration must be a number of seconds from 0 to 600");
    out.adDuration = *v;
  }
  if (const toml::node* n = t.at_path("ads.order").node()) {
    const auto v = n->value<std::string>();
    if (!n->is_string() || (*v != "android" && *v != "ios"))
      return bad(*n, "ads.order must be \"android\" or \"ios\"");
    out.adOrder = v;
  }
  if (const toml::node* n = t.at_path("analytics.endpoint").node()) {
    if (!n->is_string() || !plat::AnalyticsUploader::AcceptableEndpoint(*n->value<std::string>()))
      return bad(
          *n,
          "analytics.endpoint must be an https URL (plain http only to this machine), without a user name "
          "or password");
    out.analyticsEndpoint = n->value<std::string>();
  }
  // Only the type is checked, so an empty token is accepted.
  if (const toml::node* n = t.at_path("analytics.token").node()) {
    // The token's value never goes into a message.
    if (!n->is_string()) return bad(*n, "analytics.token must be a string");
    out.analyticsToken = n->value<std::string>();
  }
  // Runs after the last check, so a refused file adds no warnings and the known sections are
  // already sure to be tables.
  ListUnknown(t, sourceName, out.warnings);
  return true;
}

bool ReadConfigFile(const std::string& path, ConfigFile& out, std::string& error) {
  // Binary, so line endings are not translated and the size limit counts the bytes as stored.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  // One byte past the limit is enough to know the file is too large, whatever kind of file it is.
  std::string text(ConfigFile::kMaxBytes + 1, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  // A file shorter than the buffer sets the stream's fail and end flags even though it was read
  // whole, so the count is used and only bad() is taken as an error. A 200-byte file leaves 200
  // characters here; a 70000-byte one leaves 65537, one over the limit, and ParseConfig refuses it
  // for its size.
  text.resize(size_t(in.gcount()));
  if (in.bad()) {
    error = path + ": cannot be read";
    return false;
  }
  return ParseConfig(text, path, out, error);
}

}  // namespace app
