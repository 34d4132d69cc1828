#pragma once
#include <array>
#include <optional>
#include <string>

namespace eng {
class World;
}

namespace game {

// The runner's four commands, as the keys, swipes and taps give them.
enum class RunnerKey { Left = 0, Right = 1, Jump = 2, Slide = 3 };
inline constexpr int kRunnerKeyCount = 4;

// The settings that let every player play, each a stored preference read where it acts, so a change holds at
// once: tap controls ("tapControls": a tap on the screen's thirds moves), reduced motion ("reducedMotion": no
// back flip, a camera that stays centred and still through jumps, panels that appear without growing),
// larger text ("largerText": every text 1.3 times larger, still inside its box) and the key of each move
// ("keyLeft", "keyRight", "keyJump", "keySlide": a key name; the arrow keys by default).
struct Access {
  static constexpr const char* TapControlsKey = "tapControls";
  static constexpr const char* ReducedMotionKey = "reducedMotion";
  static constexpr const char* LargerTextKey = "largerText";
  static constexpr std::array<const char*, kRunnerKeyCount> MoveKeys{"keyLeft", "keyRight", "keyJump",
                                                                     "keySlide"};
  static constexpr std::array<const char*, kRunnerKeyCount> DefaultKeys{"Left", "Right", "Up", "Down"};
  static constexpr float LargerTextScale = 1.3f;

  static bool TapControls(const eng::World& world);
  static bool ReducedMotion(const eng::World& world);
  static bool LargerText(const eng::World& world);
  // The key that makes a move ("Left", "J", ...): its stored binding, or its arrow key when none is stored or
  // the stored one is no key name the game takes.
  static std::string BoundKeyName(const eng::World& world, RunnerKey move);
  // The move a pressed key makes: the move it is bound to; else, for A, D, W or Space and S, the move they
  // make beside the arrows, while no move is bound to them.
  static std::optional<RunnerKey> MoveForKey(const eng::World& world, const std::string& key);
  // Escape pauses, so it is never bound to a move.
  static bool Bindable(const std::string& key);
  // Binds a key to a move; the move that had it takes the move's old key, so every move keeps one.
  static void Bind(eng::World& world, RunnerKey move, const std::string& key);
  // Sets the interface's text scale from "largerText" (the loading scene and the settings call it).
  static void ApplyTextScale(eng::World& world);
};

}  // namespace game
