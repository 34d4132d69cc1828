#pragma once
#include <string>

namespace game {

// Where the time service lives, from the config file's [time_service] url. Published as a world service by
// the application; TimeManager reads it when it wakes.
struct TimeServiceSettings {
  std::string url;  // base URL, e.g. "https://time.example.org"; empty: no service
};

}  // namespace game
