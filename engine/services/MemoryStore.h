#pragma once
#include <string>
#include <unordered_map>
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
  // Read by key every step (the counters, the learned marks): hashed. Entries() lists them in key byte
  // order, as the file store does.
  std::unordered_map<std::string, Value> values_;
};

}  // namespace eng
