#pragma once
#include <map>
#include <optional>
#include <string>

#include "engine/services/KeyValueStore.h"

namespace plat {

// The stored preferences as one JSON text, for a store that keeps them in a single string slot (the
// browser's storage): {"coin":{"int":3},"metric":{"float":120.5},"configuration":{"string":"..."}}.
// Writing the whole record in one step keeps it consistent whatever moment the page is closed at.
class PrefsRecord {
 public:
  using Values = std::map<std::string, eng::KeyValueStore::Value>;
  struct Read {
    Values values;
    std::string error;   // empty when the text was a record; otherwise why it is not one
    size_t skipped = 0;  // members of a readable record that hold no typed value, left out
  };
  static std::string Write(const Values& values);
  // A text that is not a JSON object reads as no values with `error` set; nothing throws.
  static Read Parse(const std::string& text);
};

}  // namespace plat
