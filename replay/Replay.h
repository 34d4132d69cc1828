#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/InputEvent.h"
#include "engine/core/Random.h"
#include "engine/services/KeyValueStore.h"

namespace replay {

// The version of the game's rules a replay was recorded with. A change that makes any run play differently
// (a speed, a spawn rule, the order of random draws) takes the next number; a replay of another version is
// not played by these rules.
constexpr uint32_t kRulesVersion = 1;

// What a run reaches, compared bit for bit: the distance run, what was picked up, the hearts spent on
// continues, the deaths, and a hash of the runner's and the track's state.
struct Digest {
  float distance = 0;
  uint32_t gems = 0, coins = 0, heartsUsed = 0, deaths = 0;
  uint64_t stateHash = 0;
  bool operator==(const Digest&) const = default;
  std::string ToJson() const;  // one line, the fields by name, the hash in hexadecimal
};

// The input a step handled, as the engine saw it.
struct InputRecord {
  enum class Kind : uint8_t { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Resize, Pause, Focus };
  uint32_t step = 0;  // 1 for the first step after the run's scene was built
  Kind kind = Kind::PointerDown;
  uint8_t pointerId = 0;
  float x = 0, y = 0;  // pointers: window pixels (quarter pixels); resize: the new size
  std::string key;     // keys: the engine's key name
  bool flag = false;   // pause, focus
};

// The engine's input event a record stands for (at `step` 0), and the record of an engine event: none for
// the events that change nothing in a run (quitting, the full-screen switch).
eng::InputEvent ToEvent(const InputRecord& record);
std::optional<InputRecord> ToRecord(const eng::InputEvent& event);

// Everything the rules read at the start of the run besides its inputs.
struct StartState {
  eng::Random::State random;  // the world's random generator as the run's scene is built
  int32_t screenWidth = 1080, screenHeight = 1920;
  // The world clock as the scene was built.
  float timeScale = 1, time = 0, unscaledTime = 0, fixedTime = 0;
  double fixedAccumulator = 0;
  int64_t frameCount = 0;
  // The game's shared values that outlive a scene.
  float speed = 0, lastSpeed = 0;
  int32_t terrainsSpawnedNumber = 0, day = -1;
  bool restoredFromStart = false, onIPhone = false;
  // The advertising network's behaviour (its fill and timing decide the advertisement's outcome).
  uint8_t adFill = 0, adOrder = 0;
  double adDuration = 5.0, adLoadDelay = 1.0, adRewardAfterClose = 0.25;
  // The stored preferences (hearts, coins, the outfit, the owned items, ...).
  std::vector<eng::KeyValueStore::Entry> prefs;
};

struct Replay {
  uint32_t rulesVersion = kRulesVersion;
  StartState start;
  uint32_t steps = 0;               // steps played after the scene was built
  std::vector<InputRecord> inputs;  // by step, in the order handled
  Digest digest;                    // after the last step
};

// Limits a replay must keep to be read at all: bigger is refused before anything runs.
struct Limits {
  size_t maxBytes = 1 << 20;
  uint32_t maxSteps = 60 * 60 * 60;  // one hour of steps
  uint32_t maxInputs = 500000;
  uint32_t maxPrefs = 4096;
  uint32_t maxString = 64 * 1024;
};

// The file: "NRPL", the format version, the replay, and a CRC-32 of all before it (see docs/replay.md).
std::vector<uint8_t> Encode(const Replay& r);
// Nothing, with `error` set, for a short or long file, a wrong magic, format or checksum, an unknown rules
// version, values out of range, inputs past the last step, or anything over `limits`.
std::optional<Replay> Decode(const std::vector<uint8_t>& bytes, std::string& error,
                             const Limits& limits = {});

// The rules version of a file whose magic, format and checksum are sound; nothing otherwise.
std::optional<uint32_t> RulesVersionOf(const std::vector<uint8_t>& bytes);

// A replay file whole: a regular file of at most `maxBytes` (a link only when `followLinks`, for a path the
// player names); written in one step, never through a link.
std::optional<std::vector<uint8_t>> ReadFile(const std::string& path, std::string& error, size_t maxBytes,
                                             bool followLinks = false);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

uint32_t Crc32(const uint8_t* data, size_t size);

}  // namespace replay
