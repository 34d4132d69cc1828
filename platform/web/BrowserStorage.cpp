#include "platform/web/BrowserStorage.h"

#include <emscripten.h>

#include <cstdlib>

namespace {

// 0 and *status = 0: no such key; 0 and *status = -1: the storage refused (the message is returned in
// *error); otherwise the value, owned by the caller.
// window.norrikStorage is the page's (web/index.html): the values read before the game started, written
// back in coalesced, durable transactions.
EM_JS(char*, norrik_storage_get, (const char* key, int* status, char** error), {
  try {
    var v = window.norrikStorage.get(UTF8ToString(key));
    HEAP32[status >> 2] = 0;
    return v === null ? 0 : allocateUTF8(v);
  } catch (e) {
    HEAP32[status >> 2] = -1;
    HEAP32[error >> 2] = allocateUTF8(String(e && e.name ? e.name + ": " + e.message : e));
    return 0;
  }
});

EM_JS(char*, norrik_storage_set, (const char* key, const char* value), {
  try {
    window.norrikStorage.set(UTF8ToString(key), UTF8ToString(value));
    var failure = window.norrikStorage.failure();
    return failure ? allocateUTF8(failure) : 0;
  } catch (e) {
    return allocateUTF8(String(e && e.name ? e.name + ": " + e.message : e));
  }
});

EM_JS(void, norrik_storage_remove, (const char* key), {
  try {
    window.norrikStorage.remove(UTF8ToString(key));
  } catch (e) {
  }
});

EM_JS(char*, norrik_storage_failure, (), {
  var failure = window.norrikStorage.failure();
  return failure ? allocateUTF8(failure) : 0;
});

std::string Take(char* text) {
  std::string s = text ? text : "";
  std::free(text);
  return s;
}

}  // namespace

namespace plat {

BrowserStorage::ReadResult BrowserStorage::Read(const std::string& key) {
  ReadResult r;
  int status = 0;
  char* error = nullptr;
  char* value = norrik_storage_get(key.c_str(), &status, &error);
  if (status != 0) {
    r.error = Take(error);
    return r;
  }
  r.available = true;
  if (value) r.value = Take(value);
  return r;
}

bool BrowserStorage::Write(const std::string& key, const std::string& value, std::string* error) {
  char* failure = norrik_storage_set(key.c_str(), value.c_str());
  if (!failure) return true;
  if (error) *error = Take(failure);
  else std::free(failure);
  return false;
}

void BrowserStorage::Remove(const std::string& key) { norrik_storage_remove(key.c_str()); }

std::string BrowserStorage::Failure() { return Take(norrik_storage_failure()); }

}  // namespace plat
