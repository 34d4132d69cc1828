/*
 * Keeps scores per board in memory and turns them to and from JSON. Parse drops bad members one by
 * one, so a damaged entry does not cost the others.
 */
#include "platform/desktop/LeaderboardRecord.h"

#include <algorithm>
#include <functional>

#include "engine/io/Json.h"

namespace plat {

namespace {

std::optional<int64_t> Score(const nlohmann::json& v) {
  // A value above INT64_MAX would not fit the conversion below; fractions such as 3.5 are refused
  // too.
  if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX)))
    return std::nullopt;
  return v.get<int64_t>();
}

}  // namespace

void LeaderboardRecord::Add(const std::string& board, int64_t score, size_t kept) {
  Board& b = boards[board];
  b.best.push_back(score);
  // unique removes neighbours only, so the sort comes first. With kept = 2, adding 700 to {812,
  // 640} leaves {812, 700}.
  std::sort(b.best.begin(), b.best.end(), std::greater<>());
  b.best.erase(std::unique(b.best.begin(), b.best.end()), b.best.end());
  if (b.best.size() > kept) b.best.resize(kept);
  // Set even when the score did not make the list.
  b.last = score;
}

std::string LeaderboardRecord::ToJson() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const auto& [name, board] : boards) {
    nlohmann::ordered_json b;
    b["best"] = board.best;
    if (board.last) b["last"] = *board.last;
    j[name] = std::move(b);
  }
  return eng::DumpJson(j);
}

std::optional<LeaderboardRecord> LeaderboardRecord::Parse(std::string_view text) noexcept {
  try {
    const nlohmann::json j = eng::ParseOutsideJson(text);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    LeaderboardRecord r;
    for (const auto& [name, value] : j.items()) {
      if (!value.is_object()) continue;
      Board b;
      if (const auto best = value.find("best"); best != value.end() && best->is_array())
        for (const auto& v : *best)
          if (auto s = Score(v)) b.best.push_back(*s);
      if (const auto last = value.find("last"); last != value.end()) b.last = Score(*last);
      r.boards[name] = std::move(b);
    }
    return r;
  } catch (...) {
    // An exception leaving a noexcept function would end the program.
    return std::nullopt;
  }
}

}  // namespace plat
