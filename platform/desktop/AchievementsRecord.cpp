/*
 * Turns the list of unlocked achievements into JSON and back, keeping its order and skipping
 * unusable entries instead of rejecting the whole text.
 */
#include "platform/desktop/AchievementsRecord.h"

#include <algorithm>

#include "engine/io/Json.h"

namespace plat {

bool AchievementsRecord::Has(const std::string& id) const {
  return std::any_of(unlocked.begin(), unlocked.end(), [&](const Unlocked& u) { return u.id == id; });
}

std::vector<std::string> AchievementsRecord::Ids() const {
  std::vector<std::string> ids;
  for (const Unlocked& u : unlocked) ids.push_back(u.id);
  return ids;
}

std::string AchievementsRecord::ToJson() const {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  // The inner braces hold pairs that start with a string, so nlohmann builds an object from them,
  // not an array.
  for (const Unlocked& u : unlocked) list.push_back({{"id", u.id}, {"unlockedAtMs", u.unlockedAtMs}});
  nlohmann::ordered_json j;
  j["unlocked"] = std::move(list);
  return eng::DumpJson(j);
}

std::optional<AchievementsRecord> AchievementsRecord::Parse(std::string_view text) noexcept {
  try {
    const nlohmann::json j = eng::ParseOutsideJson(text);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    AchievementsRecord r;
    const auto list = j.find("unlocked");
    // An object without the list, such as {}, gives an empty record; only text that is no object
    // gives none.
    if (list == j.end() || !list->is_array()) return r;
    for (const auto& e : *list) {
      if (!e.is_object()) continue;
      const auto id = e.find("id");
      if (id == e.end() || !id->is_string()) continue;
      Unlocked u;
      u.id = id->get<std::string>();
      const auto at = e.find("unlockedAtMs");
      // An unsigned 9223372036854775808 is one above INT64_MAX and would not fit, so the time
      // stays 0.
      if (at != e.end() && at->is_number_integer() &&
          !(at->is_number_unsigned() && at->get<uint64_t>() > INT64_MAX))
        u.unlockedAtMs = at->get<int64_t>();
      r.unlocked.push_back(std::move(u));
    }
    return r;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace plat
