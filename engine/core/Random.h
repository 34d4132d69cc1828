#pragma once
#include <array>
#include <cstdint>

namespace eng {

// The one seeded game random generator: the 32-bit Mersenne twister (the very sequence of std::mt19937), written
// here so its whole state can be kept and put back (a replay starts from it). Integer ranges exclude the maximum;
// float ranges include both ends.
class Random {
 public:
  static constexpr int kWords = 624;
  struct State {
    std::array<uint32_t, kWords> words{};
    uint32_t index = kWords;  // the next word to temper; kWords: the table is due to be regenerated
    bool operator==(const State&) const = default;
  };

  explicit Random(uint32_t seed = 1) { Seed(seed); }
  void Seed(uint32_t seed);
  int Range(int minInclusive, int maxExclusive);
  float Range(float minInclusive, float maxInclusive);
  float Value() { return Range(0.0f, 1.0f); }
  uint32_t NextUInt() { return Next(); }  // 32 raw bits

  const State& state() const { return state_; }
  // False (and nothing changed) for an index past the table.
  bool SetState(const State& s);

 private:
  uint32_t Next();
  void Regenerate();
  State state_;
};

}  // namespace eng
