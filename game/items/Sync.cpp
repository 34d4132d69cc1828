/*
 * Converts the progress record to JSON text and back. Parse checks type and range before each
 * conversion, and one bad member rejects the whole record, so a caller never gets a half-filled
 * one.
 */
#include "game/items/Sync.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/io/Json.h"

namespace game {

using Json = nlohmann::ordered_json;

std::string Sync::ToJson() const {
  Json j;
  j["items"] = items;
  j["metric"] = eng::JsonFloat(metric);
  j["gems"] = gems;
  // Invalid UTF-8 in items is replaced instead of making dump throw.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<Sync> Sync::Parse(std::string_view text) noexcept {
  try {
    const Json j = eng::ParseOutsideJson<Json>(text);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    Sync s;
    if (auto it = j.find("items"); it != j.end() && !it->is_null()) {
      if (!it->is_string()) return std::nullopt;
      s.items = it->get<std::string>();
    }
    if (auto it = j.find("metric"); it != j.end() && !it->is_null()) {
      if (!it->is_number()) return std::nullopt;
      const double m = it->get<double>();
      if (!std::isfinite(m) || m < 0.0 || m > double(kMaxMetric)) return std::nullopt;
      s.metric = float(m);
    }
    if (auto it = j.find("gems"); it != j.end() && !it->is_null()) {
      // Unsigned comes first because is_number_integer is also true for unsigned values:
      // 18446744073709551615 read as int64_t would become -1 and pass the range check. A fraction
      // such as 2.0 matches neither branch and is refused.
      if (it->is_number_unsigned()) {
        if (it->get<uint64_t>() > uint64_t(std::numeric_limits<int>::max())) return std::nullopt;
        s.gems = int(it->get<uint64_t>());
      } else if (it->is_number_integer()) {
        const int64_t g = it->get<int64_t>();
        if (g < std::numeric_limits<int>::min() || g > std::numeric_limits<int>::max()) return std::nullopt;
        s.gems = int(g);
      } else {
        return std::nullopt;
      }
    }
    return s;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace game
