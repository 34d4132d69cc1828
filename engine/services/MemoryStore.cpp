/*
 * Holds typed preferences in a hash map for as long as the object lives. The typed getters share
 * one lookup template, which hands back the caller's fallback unless the key exists with the
 * requested type. A write replaces both the value and its type, and Entries copies the map out and
 * sorts the copy.
 */
#include "engine/services/MemoryStore.h"

#include <algorithm>

namespace eng {

namespace {

// The stored value if it holds a T, else the caller's fallback.
template <typename T>
T Typed(const std::unordered_map<std::string, KeyValueStore::Value>& values, const std::string& key,
        const T& fallback) {
  auto it = values.find(key);
  if (it == values.end()) return fallback;
  // get_if yields null when the variant holds another type, so a key written by SetInt as 3 and
  // read by GetFloat gives the fallback, not 3.0.
  const T* value = std::get_if<T>(&it->second);
  return value ? *value : fallback;
}

}  // namespace

bool MemoryStore::HasKey(const std::string& key) const {
  return values_.contains(key);
}

int MemoryStore::GetInt(const std::string& key, int fallback) const {
  return Typed(values_, key, fallback);
}

float MemoryStore::GetFloat(const std::string& key, float fallback) const {
  return Typed(values_, key, fallback);
}

std::string MemoryStore::GetString(const std::string& key, const std::string& fallback) const {
  return Typed(values_, key, fallback);
}

void MemoryStore::SetInt(const std::string& key, int value) {
  values_[key] = value;
}

void MemoryStore::SetFloat(const std::string& key, float value) {
  values_[key] = value;
}

void MemoryStore::SetString(const std::string& key, const std::string& value) {
  values_[key] = value;
}

void MemoryStore::DeleteKey(const std::string& key) {
  values_.erase(key);
}

void MemoryStore::DeleteAll() {
  values_.clear();
}

std::vector<KeyValueStore::Entry> MemoryStore::Entries() const {
  std::vector<Entry> entries;
  entries.reserve(values_.size());
  for (const auto& [key, value] : values_) entries.push_back({key, value});
  // Hash order is arbitrary; keys are unique, so the sort has no ties to settle.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  return entries;
}

std::unique_ptr<KeyValueStore> MakeMemoryStore() {
  return std::make_unique<MemoryStore>();
}

}  // namespace eng
