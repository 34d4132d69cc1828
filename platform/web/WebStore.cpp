/*
 * Holds a typed key-value map in memory and mirrors the whole of it to one slot of the browser's
 * storage. Open fills the map once, and lookups after that never touch the storage. Each change
 * goes through Save, which writes the full record and hands the outcome to Follow. Follow compares
 * it with saving_ and logs just when the state flips, so a long run of refused writes gives a
 * single line.
 */
#include "platform/web/WebStore.h"

#include "platform/web/BrowserStorage.h"

namespace plat {

std::unique_ptr<WebStore> WebStore::Open(const std::string& slot, LogFn log) {
  std::unique_ptr<WebStore> store(new WebStore(slot, std::move(log)));
  const BrowserStorage::ReadResult stored = BrowserStorage::Read(slot);
  if (!stored.available) {
    // With the flag already false, the first write the browser accepts is logged as a recovery;
    // left true, that change would pass in silence.
    store->saving_ = false;
    store->Say("Preferences store " + slot + " could not be read (" + stored.error +
               "); progress is kept in memory until the browser's storage can be written");
    return store;
  }
  if (!stored.value) return store;  // a first visit
  PrefsRecord::Read record = PrefsRecord::Parse(*stored.value);
  if (!record.error.empty()) {
    // Kept as it was for anyone who wants to look at it; the game starts afresh.
    const std::string aside = slot + ".unreadable";
    std::string error;
    if (BrowserStorage::Write(aside, *stored.value, &error))
      store->Say("Preferences store " + slot + " was unreadable (" + record.error + "); moved aside to " +
                 aside);
    else
      store->Say("Preferences store " + slot + " was unreadable (" + record.error +
                 ") and could not be moved aside (" + error + "); starting afresh");
    BrowserStorage::Remove(slot);
    return store;
  }
  if (record.skipped > 0)
    store->Say("Preferences store " + slot + ": " + std::to_string(record.skipped) +
               " entries held no typed value and were left out");
  store->values_ = std::move(record.values);
  return store;
}

int WebStore::GetInt(const std::string& key, int fallback) const {
  const auto it = values_.find(key);
  // get_if gives null for a value of another type, so a key holding a float reads here as the
  // fallback, with no conversion, even though HasKey reports the key as present.
  const int* v = it == values_.end() ? nullptr : std::get_if<int>(&it->second);
  return v ? *v : fallback;
}

float WebStore::GetFloat(const std::string& key, float fallback) const {
  const auto it = values_.find(key);
  const float* v = it == values_.end() ? nullptr : std::get_if<float>(&it->second);
  return v ? *v : fallback;
}

std::string WebStore::GetString(const std::string& key, const std::string& fallback) const {
  const auto it = values_.find(key);
  const std::string* v = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
  return v ? *v : fallback;
}

void WebStore::Set(const std::string& key, Value value) {
  values_[key] = std::move(value);
  Save();
}

void WebStore::DeleteKey(const std::string& key) {
  // Erasing an absent key changes nothing, so the record is not written again.
  if (values_.erase(key)) Save();
}

void WebStore::DeleteAll() {
  values_.clear();
  Save();
}

std::vector<eng::KeyValueStore::Entry> WebStore::Entries() const {
  std::vector<Entry> out;
  out.reserve(values_.size());
  for (const auto& [key, value] : values_) out.push_back({key, value});
  return out;
}

void WebStore::Save() {
  std::string error;
  // The outcome travels in `error`, which is why the call's result is not looked at.
  BrowserStorage::Write(slot_, PrefsRecord::Write(values_), &error);
  Follow(error);
}

bool WebStore::IsSaving() const {
  // Asking can itself flip saving_ and log a line, which is why the field is mutable and both
  // Follow and Say are const.
  Follow(BrowserStorage::Failure());
  return saving_;
}

// `failure`: why the browser refused the last write, empty when it took it. Said once per change.
void WebStore::Follow(const std::string& failure) const {
  if (failure.empty()) {
    if (!saving_) Say("Preferences store " + slot_ + " writes again; everything kept in memory is saved");
    saving_ = true;
    return;
  }
  if (saving_)
    Say("Preferences store " + slot_ + " could not save (" + failure + "); progress is kept in memory");
  saving_ = false;
}

void WebStore::Say(const std::string& line) const {
  if (log_) log_(line);
}

}  // namespace plat
