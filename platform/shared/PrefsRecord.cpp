/*
 * Stores each preference as an object with one member whose key names the type, so Parse can
 * restore the type that Write was given. Parse judges members one by one, so a bad one costs only
 * itself.
 */
#include "platform/shared/PrefsRecord.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/io/Json.h"

namespace plat {

std::string PrefsRecord::Write(const Values& values) {
  nlohmann::ordered_json record = nlohmann::ordered_json::object();
  // JSON has no NaN or infinity, so a float that is not finite is stored as 0.
  for (const auto& [key, value] : values) {
    if (const int* i = std::get_if<int>(&value))
      record[key] = {{"int", *i}};
    else if (const float* f = std::get_if<float>(&value))
      record[key] = {{"float", std::isfinite(*f) ? eng::JsonFloat(*f) : 0.0}};
    else
      record[key] = {{"string", std::get<std::string>(value)}};
  }
  return eng::DumpJson(record);
}

PrefsRecord::Read PrefsRecord::Parse(const std::string& text) {
  Read out;
  const auto json = eng::ParseOutsideJson(text);
  if (json.is_discarded() || !json.is_object()) {
    out.error = json.is_discarded() ? "not JSON" : "not a JSON object";
    return out;
  }
  for (const auto& [key, member] : json.items()) {
    if (!member.is_object() || member.size() != 1) {
      ++out.skipped;
      continue;
    }
    const auto it = member.begin();
    const std::string& type = it.key();
    const auto& v = it.value();
    // A value outside int's range is skipped, not wrapped. The unsigned test comes first because
    // get<int64_t> would turn 18446744073709551615 into -1, which is in range.
    if (type == "int" && v.is_number_integer() &&
        !(v.is_number_unsigned() && v.get<uint64_t>() > INT32_MAX) &&
        v.get<int64_t>() >= std::numeric_limits<int>::min() &&
        v.get<int64_t>() <= std::numeric_limits<int>::max())
      out.values[key] = int(v.get<int64_t>());
    else if (type == "float" && v.is_number() &&
             std::fabs(v.get<double>()) <= double(std::numeric_limits<float>::max()))
      out.values[key] = float(v.get<double>());
    else if (type == "string" && v.is_string())
      out.values[key] = v.get<std::string>();
    else
      ++out.skipped;
  }
  return out;
}

}  // namespace plat
