/*
 * Checks the replay file format from both sides: a filled-in replay goes through Encode and Decode
 * and is compared with its source, and damaged bytes must be refused with a fitting reason. Both
 * tests start from the same sample. For refusals, the second test edits either the replay before
 * encoding or the bytes after it. Edits meant to reach checks behind the checksum are sealed
 * again, while the others leave the old checksum in place on purpose.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "replay/Replay.h"

namespace {

using replay::InputRecord;

// Inputs are in step order, several sharing a step, and the last falls exactly on the final step,
// 900, which Decode must still accept.
replay::Replay Sample() {
  replay::Replay r;
  r.start.random = eng::Random(0xdeadbeef).state();
  r.start.random.index = 17;
  r.start.screenWidth = 540;
  r.start.screenHeight = 960;
  r.start.time = 12.5f;
  r.start.fixedAccumulator = 0.0133333;
  r.start.frameCount = 700;
  r.start.speed = 28.0f;
  r.start.terrainsSpawnedNumber = 41;
  r.start.day = 200;
  r.start.onIPhone = true;
  r.start.adFill = 2;
  r.start.prefs = {{"coin", 12}, {"configuration", std::string("{\"skin\":1}")}, {"metric", 804.25f}};
  r.steps = 900;
  using K = InputRecord::Kind;
  r.inputs = {
      {1, K::PointerDown, 0, 270.25f, 480.0f, "", false},
      {1, K::PointerMove, 0, 270.25f, 380.75f, "", false},
      {2, K::PointerUp, 0, 270.25f, 300.0f, "", false},
      {9, K::PointerDown, 5, -3.5f, 10000.0f, "", false},  // a finger's number, a step far from the last
      {300, K::KeyDown, 0, 0, 0, "Left", false},
      {300, K::KeyUp, 0, 0, 0, "Left", false},
      {301, K::KeyDown, 0, 0, 0, "F12", false},
      {400, K::Resize, 0, 1080, 1920, "", false},
      {500, K::Pause, 0, 0, 0, "", true},
      {900, K::Focus, 0, 0, 0, "", false},
  };
  // All eight bytes of the last value differ, so a lost or swapped byte would break the digest
  // comparison.
  r.digest = {804.25f, 30, 12, 1, 2, 0x0123456789abcdefull};
  return r;
}

// The checksum of a file whose body was changed on purpose, so a test reaches the checks behind it.
std::vector<uint8_t> Reseal(std::vector<uint8_t> b) {
  // Needs at least four bytes, since a shorter vector would wrap the size. The new checksum goes
  // in lowest byte first.
  b.resize(b.size() - 4);
  const uint32_t crc = replay::Crc32(b.data(), b.size());
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(crc >> (8 * i)));
  return b;
}

// Seven bits a byte, lowest first, with the top bit set on all but the last: 400,000 becomes 80 B5
// 18 in hex, and 0 still gives one byte.
std::vector<uint8_t> Varint(uint64_t v) {
  std::vector<uint8_t> out;
  for (; v >= 0x80; v >>= 7) out.push_back(uint8_t(v | 0x80));
  out.push_back(uint8_t(v));
  return out;
}

TEST(ReplayFile, EverythingComesBackAsWritten) {
  const replay::Replay r = Sample();
  std::string error;
  const auto back = replay::Decode(replay::Encode(r), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->start.random, r.start.random);
  EXPECT_EQ(back->start.fixedAccumulator, r.start.fixedAccumulator);
  EXPECT_EQ(back->start.frameCount, 700);
  EXPECT_EQ(back->start.day, 200);
  EXPECT_TRUE(back->start.onIPhone);
  EXPECT_EQ(back->start.adFill, 2);
  ASSERT_EQ(back->start.prefs.size(), 3u);
  EXPECT_EQ(std::get<std::string>(back->start.prefs[1].value), "{\"skin\":1}");
  EXPECT_EQ(std::get<float>(back->start.prefs[2].value), 804.25f);
  EXPECT_EQ(back->steps, 900u);
  // Stops the test on a length mismatch, because the loop indexes both lists by the same i.
  ASSERT_EQ(back->inputs.size(), r.inputs.size());
  for (size_t i = 0; i < r.inputs.size(); ++i) {
    SCOPED_TRACE(i);
    const InputRecord &a = r.inputs[i], &b = back->inputs[i];
    EXPECT_EQ(a.step, b.step);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.pointerId, b.pointerId);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.key, b.key);
    EXPECT_EQ(a.flag, b.flag);
  }
  EXPECT_EQ(back->digest, r.digest);
}

// Each damaged or hostile file is refused with its own reason, before anything is played.
TEST(ReplayFile, BadFilesAreRefusedWithTheReason) {
  const std::vector<uint8_t> good = replay::Encode(Sample());
  replay::Replay empty = Sample();
  empty.inputs.clear();
  empty.steps = 5;
  // With no inputs the file ends: steps, the input count, the digest (16 bytes), the checksum (4).
  const std::vector<uint8_t> plain = replay::Encode(empty);
  // Counting back from the end works only while the input count and the steps take one byte each,
  // as 0 and 5 do, and the digest keeps its 16 bytes.
  const size_t countAt = plain.size() - 4 - 16 - 1, stepsAt = countAt - 1;
  // Swaps exactly one byte for the given ones in a fresh copy of the plain file, so cases don't
  // affect each other.
  auto replaced = [&](size_t at, const std::vector<uint8_t>& with) {
    std::vector<uint8_t> b = plain;
    b.erase(b.begin() + long(at));
    b.insert(b.begin() + long(at), with.begin(), with.end());
    return Reseal(b);
  };
  replay::Replay other = Sample();
  other.rulesVersion = replay::kRulesVersion + 1;
  replay::Replay late = Sample();
  late.steps = 899;  // the last input is at step 900
  std::vector<uint8_t> flipped = good;
  flipped[flipped.size() / 2] ^= 0x10;
  std::vector<uint8_t> format = Reseal(good);
  // Changed after sealing, so the checksum is stale: expecting "format 9" requires the format to
  // be checked before the checksum. The same goes for the magic below.
  format[4] = 9;
  std::vector<uint8_t> magic = good;
  magic[0] = 'X';
  std::vector<uint8_t> trailing = good;
  // The extra byte goes between the digest and the checksum; resealing in the table then makes it
  // count as body.
  trailing.insert(trailing.end() - 4, 0);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"empty", {}, "truncated"},
      {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 9), "checksum"},
      {"a flipped bit", flipped, "checksum"},
      {"not a replay", magic, "not a replay"},
      {"another format", format, "format 9"},
      {"another rules version", replay::Encode(other), "rules version"},
      {"an input past the end", replay::Encode(late), "outside the replay's steps"},
      {"ten million steps", replaced(stepsAt, Varint(10'000'000)), "steps, more than"},
      {"a billion inputs", replaced(countAt, Varint(1'000'000'000)), "inputs, more than"},
      {"more inputs than bytes", replaced(countAt, Varint(400'000)), "truncated"},
      {"bytes after the end", Reseal(trailing), "after its end"},
      {"a number padded to two bytes", replaced(stepsAt, {0x85, 0x00}), "damaged"},
      // Two key presses, the second a step delta that would wrap round to before the first.
      {"inputs out of order",
       replaced(countAt, {2, 0x23, 0, 0xE3, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 1, 0}),
       "outside the replay's steps"},
      {"over a megabyte", std::vector<uint8_t>(replay::Limits{}.maxBytes + 1, 0), "more than the"},
  };
  // The reason is only a fragment to find in the message, so the wording around it may change.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(replay::Decode(c.bytes, error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

}  // namespace
