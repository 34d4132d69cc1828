#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/services/KeyValueStore.h"
#include "platform/shared/PrefsRecord.h"

namespace plat {

// The preferences in the browser: every value held in memory, the whole set handed as one record
// (PrefsRecord) to the page's persistent storage (BrowserStorage) after each change, which has it on disk
// within a fraction of a second, so it survives a reload, a closed tab and a browser killed mid-run. A record that cannot be read is set aside under "<slot>.unreadable" with a
// log line and the game starts afresh; a storage that refuses writes keeps the values in memory, says so
// once, and saves everything at the next write it accepts.
class WebStore final : public eng::KeyValueStore {
 public:
  using LogFn = std::function<void(const std::string&)>;
  // `slot`: the storage key holding the record.
  static std::unique_ptr<WebStore> Open(const std::string& slot, LogFn log);

  bool HasKey(const std::string& key) const override { return values_.count(key) > 0; }
  int GetInt(const std::string& key, int fallback) const override;
  float GetFloat(const std::string& key, float fallback) const override;
  std::string GetString(const std::string& key, const std::string& fallback) const override;
  void SetInt(const std::string& key, int value) override { Set(key, value); }
  void SetFloat(const std::string& key, float value) override { Set(key, value); }
  void SetString(const std::string& key, const std::string& value) override { Set(key, value); }
  void DeleteKey(const std::string& key) override;
  void DeleteAll() override;
  std::vector<Entry> Entries() const override;
  // Also follows what the browser said of the writes since (a transaction refused after the write).
  bool IsSaving() const override;

 private:
  WebStore(std::string slot, LogFn log) : slot_(std::move(slot)), log_(std::move(log)) {}
  void Set(const std::string& key, Value value);
  void Save();
  void Say(const std::string& line) const;
  void Follow(const std::string& failure) const;

  std::string slot_;
  LogFn log_;
  PrefsRecord::Values values_;
  mutable bool saving_ = true;
};

}  // namespace plat
