/*
 * Loads the achievement and leaderboard ids from a JSON asset and looks up milestones in them.
 * Game reads the asset on its first call and passes the text to Parse, which accepts the whole
 * file or rejects it with a reason; the result and the reason then stay fixed for the process.
 */
#include "game/services/ServiceIds.h"

#include <nlohmann/json.hpp>

#include "engine/io/Assets.h"
#include "engine/io/FileRead.h"
#include "engine/io/Json.h"

namespace game {

// Matches the threshold exactly, not the nearest one below. The pointer goes into achievements and
// is valid only while that vector is unchanged.
const ServiceIds::Achievement* ServiceIds::Find(int followers) const {
  for (const Achievement& a : achievements)
    if (a.followers == followers) return &a;
  return nullptr;
}

std::optional<ServiceIds> ServiceIds::Parse(const std::string& text, std::string& error) {
  const nlohmann::json j = eng::ParseOutsideJson(text);
  if (j.is_discarded() || !j.is_object()) return (error = "not a JSON object", std::nullopt);
  // Copies a text field out and fails if it is missing, not a string or empty. The object check
  // comes first, so a null value can be passed in.
  auto str = [](const nlohmann::json& o, const char* key, std::string& out) {
    if (!o.is_object() || !o.contains(key) || !o[key].is_string() || o[key].get<std::string>().empty())
      return false;
    out = o[key].get<std::string>();
    return true;
  };
  ServiceIds ids;
  // A missing leaderboard becomes a null value, which str rejects below. The reference holds a
  // temporary in either case and extends its life to the end of the function.
  const nlohmann::json& board = j.contains("leaderboard") ? j["leaderboard"] : nlohmann::json();
  if (!str(board, "android", ids.leaderboardAndroid) || !str(board, "ios", ids.leaderboardIos) ||
      !str(board, "title", ids.leaderboardTitle))
    return (error = "leaderboard wants android, ios and title texts", std::nullopt);
  if (!j.contains("achievements") || !j["achievements"].is_array())
    return (error = "achievements wants a list", std::nullopt);
  for (const nlohmann::json& e : j["achievements"]) {
    Achievement a;
    // The number in the message is the count of entries already accepted, so it starts at 0: a bad
    // third entry is reported as "achievement 2".
    if (!e.is_object() || !e.contains("followers") || !e["followers"].is_number_integer() ||
        !str(e, "android", a.android) || !str(e, "ios", a.ios) || !str(e, "title", a.title))
      return (error = "achievement " + std::to_string(ids.achievements.size()) +
                      " wants followers, android, ios and title",
              std::nullopt);
    a.followers = e["followers"].get<int>();
    ids.achievements.push_back(std::move(a));
  }
  return ids;
}

const ServiceIds& ServiceIds::Game(std::string* error) {
  static std::string loadError;
  // The initializer runs once and writes loadError as it goes, so loadError is declared first and
  // later calls return the same reason.
  static const ServiceIds ids = [] {
    const std::string path = eng::AssetPath("Services/GameServicesIds.json");
    std::string text;
    if (!eng::ReadTextAsset(path, text)) {
      loadError = "cannot read " + path;
      return ServiceIds{};
    }
    std::string why;
    if (auto parsed = Parse(text, why)) return *parsed;
    loadError = path + ": " + why;
    return ServiceIds{};
  }();
  if (error) *error = loadError;
  return ids;
}

}  // namespace game
