#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/services/KeyValueStore.h"

namespace eng {

// Preferences held in memory only; gone when the process ends.
class MemoryStore : public KeyValueStore {
 public:
  bool HasKey(const std::string& key) const override;
  int GetInt(const std::string& key, int fallback = 0) const override;
  float GetFloat(const std::string& key, float fallback = 0.0f) const override;
  std::string GetString(const std::string& key, const std::string& fallback = "") const override;
  void SetInt(const std::string& key, int value) override;
  void SetFloat(const std::string& key, float value) override;
  void SetString(const std::string& key, const std::string& value) override;
  void DeleteKey(const std::string& key) override;
  void DeleteAll() override;
  std::vector<Entry> Entries() const override;

 private:
  // Ordered by key bytes, the same order the file store lists them in.
  std::map<std::string, Value> values_;
};

}  // namespace eng
