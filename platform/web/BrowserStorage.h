#pragma once
#include <optional>
#include <string>

namespace plat {

// The page's persistent storage (the browser's localStorage): text values under text keys, kept across
// reloads and closed tabs. Every call answers at once; a browser that refuses (storage disabled, quota
// full) makes Read answer nullopt with `error` set and Write answer false with `error` set.
class BrowserStorage {
 public:
  struct ReadResult {
    bool available = false;       // the storage could be asked at all
    std::optional<std::string> value;  // nullopt: no such key
    std::string error;
  };
  static ReadResult Read(const std::string& key);
  static bool Write(const std::string& key, const std::string& value, std::string* error = nullptr);
  static void Remove(const std::string& key);
};

}  // namespace plat
