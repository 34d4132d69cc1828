/*
 * Turns the text of a catalogue file into a checked Item and answers questions about an item's
 * category, shown name and ownership. Parse hands the text to ReadItem, which stops at the first
 * member that fails and leaves a reason, so an Item that comes out has at least one part name and
 * a price within limits. The two category tables share one order, so an index from CategoryOf fits
 * both. Ownership goes through the key-value store by item name and needs no parsed Item.
 */
#include "game/items/Item.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/io/Json.h"
#include "engine/services/KeyValueStore.h"

namespace game {

namespace {

using Json = nlohmann::json;

// A 32-bit signed integer member; absent keeps `out`. False when present with another type or range.
bool ReadInt(const Json& obj, const char* key, int& out) {
  auto it = obj.find(key);
  if (it == obj.end()) return true;
  // The JSON library keeps a parsed non-negative integer as unsigned, so this case comes first.
  // Comparing in 64 bits refuses 3000000000 instead of letting it wrap to a negative int.
  if (it->is_number_unsigned()) {
    if (it->get<uint64_t>() > uint64_t(std::numeric_limits<int>::max())) return false;
    out = int(it->get<uint64_t>());
    return true;
  }
  // Text, null and fractions end here, and so does 5.0, which is stored as a floating-point
  // number.
  if (!it->is_number_integer()) return false;
  const int64_t v = it->get<int64_t>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  out = int(v);
  return true;
}

bool Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

bool ReadItem(std::string_view text, Item& item, std::string* error) {
  const Json j = eng::ParseOutsideJson<Json>(text);
  if (j.is_discarded()) return Fail(error, "not valid JSON");
  if (!j.is_object()) return Fail(error, "not a JSON object");
  auto parts = j.find("partName");
  // An empty list is refused here because users of a parsed item take its first part name without
  // testing.
  if (parts == j.end() || !parts->is_array() || parts->empty()) return Fail(error, "no partName");
  for (const Json& p : *parts) {
    if (!p.is_string()) return Fail(error, "partName holds a non-text entry");
    item.partName.push_back(p.get<std::string>());
  }
  if (auto m = j.find("materialName"); m != j.end()) {
    if (!m->is_string()) return Fail(error, "materialName is not text");
    item.materialName = m->get<std::string>();
  }
  // A null thumbnail counts as none, while a null materialName above is an error.
  if (auto t = j.find("thumbnail"); t != j.end() && !t->is_null()) {
    if (!t->is_string()) return Fail(error, "thumbnail is not text");
    item.thumbnail = t->get<std::string>();
  }
  if (!ReadInt(j, "importance", item.importance)) return Fail(error, "importance is not a 32-bit integer");
  // Importance serves as an index into the background list, and Locker tests only its upper bound.
  if (item.importance < 0) return Fail(error, "importance is negative");
  if (!ReadInt(j, "price", item.price)) return Fail(error, "price is not a 32-bit integer");
  if (item.price < 0 || item.price > Item::kMaxPrice) return Fail(error, "price is not from 0 to 1000000");
  static_assert(Item::kMaxPrice == 1'000'000, "the reason above names the limit");
  return true;
}

}  // namespace

const std::array<const char*, Item::kCategoryCount>& Item::CategoryParts() {
  static const std::array<const char*, kCategoryCount> parts = {"sneaker1", "t-shirt", "shorts", "hair_v2",
                                                                "Car",      "Plane",   "Tank"};
  return parts;
}

const std::array<const char*, Item::kCategoryCount>& Item::CategoryNames() {
  static const std::array<const char*, kCategoryCount> names = {"sneakers", "tshirts", "pants", "hair",
                                                                "car",      "plane",   "tank"};
  return names;
}

int Item::CategoryOf(std::string_view firstPart) {
  const auto& parts = CategoryParts();
  for (int i = 0; i < kCategoryCount; ++i)
    if (firstPart == parts[size_t(i)]) return i;
  return -1;
}

std::optional<Item> Item::Parse(std::string_view text, std::string* error) noexcept {
  try {
    // ReadItem may stop halfway through filling this local; it is then dropped, so no caller sees
    // a partly read item.
    Item item;
    if (!ReadItem(text, item, error)) return std::nullopt;
    return item;
  } catch (...) {  // out of memory on a huge file: still just unreadable
    if (error) *error = "could not be read";
    return std::nullopt;
  }
}

std::string Item::DisplayName(std::string_view name) {
  auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // Cut into words: before a capital that follows a small letter or a digit, before the last capital of
  // a run when a small letter follows it, and where digits start or end.
  std::vector<std::string> words;
  std::string word;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '_' || c == ' ' || c == '-') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
      continue;
    }
    if (!word.empty()) {
      const char prev = word.back();
      const bool next = i + 1 < name.size() && lower(name[i + 1]);
      // In "CoralTShirt" the T is cut off after the small l, and the S because it follows a
      // capital and has a small h behind it. In "NeonUFO" the F and O meet neither rule and stay
      // with the U.
      const bool cut = (upper(c) && (lower(prev) || digit(prev))) || (upper(c) && upper(prev) && next) ||
                       (digit(c) != digit(prev));
      if (cut) {
        words.push_back(std::move(word));
        // A moved-from string holds an unspecified value, so it is emptied before the next word
        // starts.
        word.clear();
      }
    }
    word += c;
  }
  if (!word.empty()) words.push_back(std::move(word));
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    out += words[i];
    if (i + 1 == words.size()) break;
    // "T" before "Shirt" gives "T-Shirt", but "CarX2" gives "Car X 2", since a digit word is never
    // hyphenated.
    const bool letter = words[i].size() == 1 && upper(words[i][0]);
    out += letter && !digit(words[i + 1][0]) ? '-' : ' ';
  }
  return out;
}

bool Item::IsOwned(const eng::KeyValueStore& store, const std::string& name) {
  return store.HasKey(name);
}

void Item::MarkOwned(eng::KeyValueStore& store, const std::string& name) {
  store.SetInt(name, 1);
}

}  // namespace game
