#pragma once
#include <optional>
#include <string>

namespace plat {

// The page's persistent storage: text values under text keys, kept across reloads, closed tabs and a killed
// browser. The page reads them all from IndexedDB before the game starts (and takes the record an older
// page kept in localStorage, once); every call answers at once from that copy. Writes are gathered and go
// to IndexedDB a few times a second in transactions of strict durability (on disk when they complete), and
// at once when the page is hidden or left. A browser without IndexedDB gets localStorage, written at once.
// A browser that refuses (storage disabled, quota full) makes Read answer nullopt with `error` set, and
// Write answer false with `error` set once a write was refused: a refused transaction is known when it
// ends, shortly after the write that made it.
class BrowserStorage {
 public:
  struct ReadResult {
    bool available = false;            // the storage could be asked at all
    std::optional<std::string> value;  // nullopt: no such key
    std::string error;
  };
  static ReadResult Read(const std::string& key);
  static bool Write(const std::string& key, const std::string& value, std::string* error = nullptr);
  static void Remove(const std::string& key);
  // Why the last write was refused; empty when the last one went through.
  static std::string Failure();
};

}  // namespace plat
