/*
 * Reads and writes the accessibility preferences and turns key names into runner moves. Nothing is
 * cached here: each question goes to the stored preferences, with defaults for missing values. Key
 * lookups and rebinding both go through BoundKeyName, so they agree on which key a move has.
 */
#include "game/ui/Access.h"

#include "engine/core/KeyNames.h"
#include "engine/core/World.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/UiDisplay.h"

namespace game {

namespace {

// The keys that move the runner beside the arrows, for as long as no move is bound to them.
struct Alternate {
  const char* key;
  RunnerKey move;
};
constexpr Alternate kAlternates[] = {{"A", RunnerKey::Left},
                                     {"D", RunnerKey::Right},
                                     {"W", RunnerKey::Jump},
                                     {"Space", RunnerKey::Jump},
                                     {"S", RunnerKey::Slide}};

}  // namespace

bool Access::TapControls(const eng::World& world) {
  return world.prefs().GetInt(TapControlsKey, 0) != 0;
}
bool Access::ReducedMotion(const eng::World& world) {
  return world.prefs().GetInt(ReducedMotionKey, 0) != 0;
}
bool Access::LargerText(const eng::World& world) {
  return world.prefs().GetInt(LargerTextKey, 0) != 0;
}

bool Access::Bindable(const std::string& key) {
  return eng::IsKeyName(key) && key != "Escape";
}

std::string Access::BoundKeyName(const eng::World& world, RunnerKey move) {
  const size_t i = size_t(move);
  // An unusable stored name is replaced only in the answer; the preference itself is not
  // rewritten.
  std::string key = world.prefs().GetString(MoveKeys[i], DefaultKeys[i]);
  return Bindable(key) ? key : DefaultKeys[i];
}

std::optional<RunnerKey> Access::MoveForKey(const eng::World& world, const std::string& key) {
  // Bindings are searched before the alternates, so a player's choice wins: with slide bound to
  // "A", that key slides and no longer moves left.
  for (int m = 0; m < kRunnerKeyCount; ++m)
    if (BoundKeyName(world, RunnerKey(m)) == key) return RunnerKey(m);
  for (const Alternate& a : kAlternates)
    if (key == a.key) return a.move;
  return std::nullopt;
}

void Access::Bind(eng::World& world, RunnerKey move, const std::string& key) {
  if (!Bindable(key)) return;
  // Read before any write, as the swap needs the old key. With the defaults, binding "Up" to left
  // gives jump the key "Left", then stores "Up" for left.
  const std::string old = BoundKeyName(world, move);
  for (int m = 0; m < kRunnerKeyCount; ++m)
    if (RunnerKey(m) != move && BoundKeyName(world, RunnerKey(m)) == key)
      world.prefs().SetString(MoveKeys[size_t(m)], old);
  world.prefs().SetString(MoveKeys[size_t(move)], key);
}

void Access::ApplyTextScale(eng::World& world) {
  // The display keeps its own copy of the scale, so a change to the preference shows only after
  // this runs.
  world.Owned<eng::UiDisplay>().textScale = LargerText(world) ? LargerTextScale : 1.0f;
}

}  // namespace game
