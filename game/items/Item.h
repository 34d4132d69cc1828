#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class KeyValueStore;
}

namespace game {

// One catalogue item: a piece of clothing or hair for the runner, or a vehicle paint job. Read
// afresh from its catalogue file whenever it is needed; never cached.
struct Item {
  std::vector<std::string> partName;     // runner child names it dresses, or one of "Car", "Plane", "Tank"
  std::string materialName;              // under "Shop/Materials/"
  std::optional<std::string> thumbnail;  // "<folder>/<picture>" under "Shop/Thumbnails/"
  int importance = 0;                    // 0: basic (free, never sold); also the rarity background index
  int price = 0;                         // coins, 0 to kMaxPrice; meaningful when importance >= 1

  static constexpr int kMaxPrice = 1'000'000;

  static constexpr int kCategoryCount = 7;
  // First part name of each category, in category order (shoes, t-shirts, shorts, hair, car, plane, tank).
  static const std::array<const char*, kCategoryCount>& CategoryParts();
  // The locker's list names, in category order; also the catalogue's folder names.
  static const std::array<const char*, kCategoryCount>& CategoryNames();
  // Category index of a first part name (exact, case-sensitive); -1 for none of the seven.
  static int CategoryOf(std::string_view firstPart);
  int Category() const { return partName.empty() ? -1 : CategoryOf(partName.front()); }

  // Reads a catalogue file's text. Never throws: anything but a JSON object with a non-empty list of
  // part names, members of the right types and a price from 0 to kMaxPrice
  // gives no item and, when asked, the reason.
  static std::optional<Item> Parse(std::string_view text, std::string* error = nullptr) noexcept;

  // The name as a player reads it: a catalogue name's words spaced out ("CherryTank" -> "Cherry Tank"),
  // a one-letter word joined to the next by a hyphen ("CoralTShirt" -> "Coral T-Shirt"), runs of capitals
  // kept together ("NeonUFO" -> "Neon UFO") and digits as a word of their own ("Car2" -> "Car 2"). The
  // catalogue name stays the item's identity; only what is drawn uses this.
  static std::string DisplayName(std::string_view name);

  // Ownership is a stored key equal to the item's name; its value is never read.
  static bool IsOwned(const eng::KeyValueStore& store, const std::string& name);
  static void MarkOwned(eng::KeyValueStore& store, const std::string& name);
};

}  // namespace game
