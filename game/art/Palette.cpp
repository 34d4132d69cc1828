/*
 * Serves named colours from one constant table, either as flat colours for baking into vertices or
 * as shared materials. A material is made on first request and kept in a process-wide store behind
 * a mutex, while plain colour and name lookups read only the table and take no lock. A name the
 * table lacks turns magenta on both paths.
 */
#include "game/art/Palette.h"

#include <mutex>
#include <unordered_map>

#include "game/art/MeshBuilder.h"

namespace art {

namespace {

struct Entry {
  const char* name;
  uint32_t rgb;
  float alpha = 1.0f;
  bool transparent = false;
  bool unlit = false;
};

// Bright and cheerful: saturated greens, warm earth, turquoise water, sunny yellows, coral reds.
const Entry kEntries[] = {
    {"Skin", 0xF4C49C},
    {"Hair", 0x6B4226},
    {"Eyes", 0xFFFFFF},  // pupils and brows are vertex colours on the eye mesh
    {"TShirt", 0xFFD23F},
    {"Shorts", 0x3B6FD9},
    {"Shoes", 0xF25C54},
    {"Grass", 0x7CCF4E},
    {"GrassDark", 0x4FA83D},
    {"Earth", 0xB07845},
    {"Sand", 0xF3DC94},
    {"Rock", 0x7D746C},
    {"Wood", 0x8A5228},
    {"WoodDark", 0x8B5A33},
    {"Water", 0x3FD6D8, 0.72f, true},
    {"DeepWater", 0x1E9FB8, 0.85f, true},
    {"Leaves", 0x3FBF4F},
    {"Trunk", 0xA87445},
    {"BarrierRed", 0xE8473C},
    {"BarrierWhite", 0xF7F4EC},
    {"Metal", 0xB9C3CC},
    {"NorrikCarDefault", 0xFF5A36},       // the car shell; the locker's paint jobs replace it
    {"NorrikPortiereDefault", 0xE0452A},  // its doors, a shade darker
    {"CarGlass", 0xDDF4FF},
    {"Tire", 0x5C5C64},  // tyre rubber is a darker vertex shade; hubs show this grey
    {"PlaneBody", 0xFFC23D},
    {"PlaneWing", 0xE94B3C},
    {"TankBody", 0x6FA14A},
    {"TankTrack", 0x55555C},
    {"Gold", 0xFFC62E},
    {"Gem", 0x4FA8FF},
    {"GemShine", 0xFFFFFF, 0.45f, true, true},
    {"HeartRed", 0xEC5AC4},
    {"TokenGlow", 0x5010E8, 0.6f, true, true},
    {"Spotlight", 0xFFF3A6, 0.22f, true, true},
    {"Smoke", 0x8E8E8E, 0.85f, true},
    {"Spark", 0xFFB23A, 1.0f, false, true},
    {"Painted", 0xFFFFFF},
};

struct Store {
  std::mutex mutex;
  std::unordered_map<std::string, eng::MaterialPtr> materials;
};

// The store is built on the first call, and the language makes that first call safe between
// threads.
Store& TheStore() {
  static Store store;
  return store;
}

eng::MaterialPtr Make(const std::string& name, const glm::vec4& color, bool transparent, bool unlit) {
  auto m = std::make_shared<eng::Material>();
  m->name = name;
  m->color = color;
  m->transparent = transparent;
  m->doubleSided = transparent;  // see-through: the far side shows
  m->unlit = unlit;
  return m;
}

// Compares names exactly, case included, and gives null when no row matches; callers pick the
// magenta fallback themselves.
const Entry* FindEntry(const std::string& name) {
  for (const auto& e : kEntries)
    if (name == e.name) return &e;
  return nullptr;
}

}  // namespace

eng::MaterialPtr PaletteMaterial(const std::string& name) {
  Store& store = TheStore();
  // The lock covers both the lookup and the insert. Otherwise two threads asking for the same new
  // name could each make a material and end up with different pointers.
  std::lock_guard<std::mutex> lock(store.mutex);
  auto it = store.materials.find(name);
  if (it != store.materials.end()) return it->second;
  eng::MaterialPtr m;
  // The fallback is opaque and unlit, so lighting cannot dim its magenta. It is stored under the
  // requested name like the others.
  if (const Entry* e = FindEntry(name))
    m = Make(name, Rgb(e->rgb, e->alpha), e->transparent, e->unlit);
  else
    m = Make(name, glm::vec4(1.0f, 0.0f, 1.0f, 1.0f), false, true);
  store.materials.emplace(name, m);
  return m;
}

bool HasPaletteMaterial(const std::string& name) {
  return FindEntry(name) != nullptr;
}

// The table's alpha comes along: "Water" gives alpha 0.72.
glm::vec4 PaletteColor(const std::string& name) {
  const Entry* e = FindEntry(name);
  return e ? Rgb(e->rgb, e->alpha) : glm::vec4(1.0f, 0.0f, 1.0f, 1.0f);
}

std::vector<std::string> PaletteNames() {
  std::vector<std::string> names;
  for (const auto& e : kEntries) names.emplace_back(e.name);
  return names;
}

}  // namespace art
