/*
 * Copies the body without its quotes, trims it, and lets from_chars parse the rest, which must be
 * used up to the last character, so "12abc" is refused and not read as 12.
 */
#include "game/items/TimeReply.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace game {

std::optional<double> ReadTimeReply(std::string_view body) {
  std::string text;
  text.reserve(body.size());
  for (char c : body)
    if (c != '"') text.push_back(c);
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t begin = 0, end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  // from_chars accepts a leading minus but no plus, so "+5" needs its sign stepped over here.
  if (begin < end && text[begin] == '+') ++begin;
  if (begin == end) return std::nullopt;
  const char* first = text.data() + begin;
  const char* last = text.data() + end;
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ptr != last) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone here: tell huge from tiny by the exponent's sign.
    const std::string_view s(first, size_t(last - first));
    const size_t e = s.find_first_of("eE");
    // With this test "1e-400" comes back as 0.0 and "-1e400" as minus infinity.
    const bool tiny = e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == '-';
    if (tiny) return 0.0;
    return s.front() == '-' ? -std::numeric_limits<double>::infinity()
                            : std::numeric_limits<double>::infinity();
  }
  // from_chars parses "nan" and "inf" without an error, so only the isfinite test turns them away.
  if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace game
