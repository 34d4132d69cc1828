#pragma once
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace eng {

// The phone-style persistent preferences: typed values under text keys.
// Reading a key stored with another type returns the default, as a phone store does.
class KeyValueStore {
 public:
  using Value = std::variant<int, float, std::string>;
  struct Entry {
    std::string key;
    Value value;
  };

  virtual ~KeyValueStore() = default;

  virtual bool HasKey(const std::string& key) const = 0;
  virtual int GetInt(const std::string& key, int fallback = 0) const = 0;
  virtual float GetFloat(const std::string& key, float fallback = 0.0f) const = 0;
  virtual std::string GetString(const std::string& key, const std::string& fallback = "") const = 0;
  // Every write is committed when the call returns, or kept in memory and logged when it cannot be.
  virtual void SetInt(const std::string& key, int value) = 0;
  virtual void SetFloat(const std::string& key, float value) = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;
  virtual void DeleteKey(const std::string& key) = 0;
  virtual void DeleteAll() = 0;
  // Every stored entry, ordered by key.
  virtual std::vector<Entry> Entries() const = 0;
  // False while writes only reach memory (the file cannot be written); they are saved once it can.
  virtual bool IsSaving() const { return true; }
  // Called once a frame: while writes only reach memory the store tries the file again on its own, at most
  // once per its retry interval, so progress is saved once writing works without waiting for a new write.
  virtual void RetryWrites() {}
};

// Volatile store for tests and for a session whose file could not be opened at all.
std::unique_ptr<KeyValueStore> MakeMemoryStore();

}  // namespace eng
