#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace game {

// The achievement and leaderboard ids the game was given by the two game services, with the titles
// their screens show. Kept as data in assets/Services/GameServicesIds.json.
struct ServiceIds {
  struct Achievement {
    int followers = 0;  // the milestone's follower threshold
    std::string android, ios, title;
  };
  std::string leaderboardAndroid, leaderboardIos, leaderboardTitle;
  std::vector<Achievement> achievements;

  // The milestone of `followers`, or none.
  const Achievement* Find(int followers) const;

  // Reads the ids file's text; nothing, with `error` set, when it is not a readable ids file. Never throws.
  static std::optional<ServiceIds> Parse(const std::string& text, std::string& error);
  // The game's ids, read once per process from the assets; empty lists, with the reason in `error`,
  // when the file is missing or unreadable.
  static const ServiceIds& Game(std::string* error = nullptr);
};

}  // namespace game
