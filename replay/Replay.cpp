/*
 * Converts replays to a compact binary form and back, and moves those bytes to and from disk.
 * Encode emits fields through Writer, and Decode takes them through Reader in the same order, so a
 * change to either side needs its twin in the other. The layout is a four-byte magic, a format
 * byte, the payload and a CRC-32 of everything before it. Decode checks size, magic, format and
 * checksum before it parses, then range-checks the fields as it goes.
 */
#include "replay/Replay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

#include "engine/io/FileRead.h"
#include "engine/io/FileWrite.h"

namespace replay {

namespace {

// Each record kind beside the engine's input kind it stands for.
using EventKind = eng::InputEvent::Kind;
using RecordKind = InputRecord::Kind;
// One table serves both directions, so a new kind needs a single row here; an engine kind without
// a row makes ToRecord return nothing and the input is not recorded.
constexpr std::pair<RecordKind, EventKind> kInputKinds[] = {
    {RecordKind::PointerDown, EventKind::PointerDown},
    {RecordKind::PointerMove, EventKind::PointerMove},
    {RecordKind::PointerUp, EventKind::PointerUp},
    {RecordKind::KeyDown, EventKind::KeyDown},
    {RecordKind::KeyUp, EventKind::KeyUp},
    {RecordKind::Resize, EventKind::Resize},
    {RecordKind::Pause, EventKind::ApplicationPause},
    {RecordKind::Focus, EventKind::ApplicationFocus},
};

}  // namespace

eng::InputEvent ToEvent(const InputRecord& r) {
  eng::InputEvent e;
  for (const auto& [record, event] : kInputKinds)
    if (record == r.kind) e.kind = event;
  e.pointerId = r.pointerId;
  e.x = r.x;
  e.y = r.y;
  e.key = r.key;
  e.flag = r.flag;
  return e;
}

std::optional<InputRecord> ToRecord(const eng::InputEvent& e) {
  InputRecord r;
  const auto* kind = std::find_if(std::begin(kInputKinds), std::end(kInputKinds),
                                  [&](const auto& k) { return k.second == e.kind; });
  if (kind == std::end(kInputKinds)) return std::nullopt;
  r.kind = kind->first;
  // Decode refuses pointer numbers above 15, so ids are brought into range here: 20 is kept as 15
  // and -1 as 0.
  r.pointerId = uint8_t(std::clamp(e.pointerId, 0, 15));
  r.x = e.x;
  r.y = e.y;
  r.key = e.key;
  r.flag = e.flag;
  return r;
}

namespace {

constexpr char kMagic[4] = {'N', 'R', 'P', 'L'};
// Raise this when the byte layout changes: Decode and RulesVersionOf refuse files whose fifth byte
// differs.
constexpr uint8_t kFormat = 1;

// The key names an input may carry, by their number in the file.
const std::vector<std::string>& KeyNames() {
  // A name's position is its number in the file: A to Z are 0 to 25, the digits 26 to 35, F1 to
  // F12 36 to 47, and Left to Tab 48 to 56. Reordering or inserting would change the keys of
  // existing replays, so new names go at the end. The number is stored in one byte, which allows
  // 256 names.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (char c = 'A'; c <= 'Z'; ++c) v.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) v.emplace_back(1, c);
    for (int i = 1; i <= 12; ++i) v.push_back("F" + std::to_string(i));
    for (const char* n : {"Left", "Right", "Up", "Down", "Space", "Escape", "Return", "Backspace", "Tab"})
      v.emplace_back(n);
    return v;
  }();
  return names;
}

int KeyIndex(const std::string& key) {
  const auto& names = KeyNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == key) return int(i);
  return -1;
}

class Writer {
 public:
  std::vector<uint8_t> out;
  void U8(uint8_t v) { out.push_back(v); }
  // Writes seven bits per byte, lowest first, with the top bit set on all bytes but the last. 300
  // becomes AC 02: its low seven bits are 2C, marked as AC, and the remaining 2 ends the number.
  void Var(uint64_t v) {
    while (v >= 0x80) {
      out.push_back(uint8_t(v | 0x80));
      v >>= 7;
    }
    out.push_back(uint8_t(v));
  }
  // Folds the sign into the lowest bit so that small numbers of either sign stay short in Var: 0,
  // -1, 1, -2 become 0, 1, 2, 3. The right shift gives all ones for a negative value, which flips
  // the other bits.
  void Zig(int64_t v) { Var((uint64_t(v) << 1) ^ uint64_t(v >> 63)); }
  // Low byte first by shifting, so the file does not depend on the machine's byte order.
  void Fixed(uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
  }
  // The bit pattern is copied, not the value converted, so the number comes back exactly as it
  // was.
  void F32(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    Fixed(u, 4);
  }
  void F64(double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    Fixed(u, 8);
  }
  void Str(const std::string& s) {
    Var(s.size());
    out.insert(out.end(), s.begin(), s.end());
  }
};

// A failure is sticky: nothing sets ok_ back to true. Callers can therefore read several fields
// and test ok() once, but must do so before relying on the values, since a read past the end
// yields 0.
class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), end_(p + n) {}
  bool ok() const { return ok_; }
  bool atEnd() const { return p_ == end_; }
  uint8_t U8() {
    if (p_ >= end_) return Fail(), 0;
    return *p_++;
  }
  uint64_t Var() {
    uint64_t v = 0;
    // The shift runs 0, 7, up to 63, so a number has at most ten bytes; one that still asks for
    // more fails below.
    for (int shift = 0; shift < 64; shift += 7) {
      const uint8_t b = U8();
      if (!ok_) return 0;
      v |= uint64_t(b & 0x7f) << shift;
      if (!(b & 0x80)) {
        if (b == 0 && shift > 0) return Fail(), 0;  // one spelling per number: no padding bytes
        return v;
      }
    }
    return Fail(), 0;
  }
  int64_t Zig() {
    const uint64_t v = Var();
    // Undoes Writer::Zig: the lowest bit becomes either 0 or all ones, so 3 gives 1 ^ -1, which is
    // -2.
    return int64_t(v >> 1) ^ -int64_t(v & 1);
  }
  uint64_t Fixed(int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t(U8()) << (8 * i);
    return v;
  }
  float F32() {
    const uint32_t u = uint32_t(Fixed(4));
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  double F64() {
    const uint64_t u = Fixed(8);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
  }
  std::string Str(uint32_t maxLength) {
    const uint64_t n = Var();
    // The length is checked against the limit and the bytes left before the string is built, so a
    // damaged length cannot cause a huge allocation or a read past the end.
    if (!ok_ || n > maxLength || n > uint64_t(end_ - p_)) return Fail(), std::string();
    std::string s(reinterpret_cast<const char*>(p_), size_t(n));
    p_ += n;
    return s;
  }
  void Fail() { ok_ = false; }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
  bool ok_ = true;
};

// Pointer positions are stored in quarter units, rounded to the nearest: 10.3 becomes 41 and is
// read back as 10.25.
int64_t Quarters(float v) {
  return int64_t(std::llround(double(v) * 4.0));
}

bool InRange32(int64_t v) {
  return v >= INT32_MIN && v <= INT32_MAX;
}

}  // namespace

// The common reflected CRC-32, as zlib computes it. The table holds the remainder of each byte
// value and is built on the first call; the text "123456789" gives CBF43926.
uint32_t Crc32(const uint8_t* data, size_t size) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::string Digest::ToJson() const {
  // Sixteen hex digits and the terminator.
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(stateHash));
  char distanceText[32];
  // Nine significant digits are enough to get the same float back from the text.
  std::snprintf(distanceText, sizeof distanceText, "%.9g", double(distance));
  return std::string("{\"distance\":") + distanceText + ",\"gems\":" + std::to_string(gems) +
         ",\"coins\":" + std::to_string(coins) + ",\"heartsUsed\":" + std::to_string(heartsUsed) +
         ",\"deaths\":" + std::to_string(deaths) + ",\"hash\":\"" + hash + "\"}";
}

std::vector<uint8_t> Encode(const Replay& r) {
  Writer w;
  for (char c : kMagic) w.U8(uint8_t(c));
  w.U8(kFormat);
  w.Var(r.rulesVersion);
  const StartState& s = r.start;
  // Fixed width suits random words: as a Var, a value of 2^28 or more would take five bytes.
  for (uint32_t word : s.random.words) w.Fixed(word, 4);
  w.Var(s.random.index);
  w.Zig(s.screenWidth);
  w.Zig(s.screenHeight);
  w.F32(s.timeScale);
  w.F32(s.time);
  w.F32(s.unscaledTime);
  w.F32(s.fixedTime);
  w.F64(s.fixedAccumulator);
  w.Zig(s.frameCount);
  w.F32(s.speed);
  w.F32(s.lastSpeed);
  w.Zig(s.terrainsSpawnedNumber);
  w.Zig(s.day);
  // Bit 0 and bit 1 carry the two booleans; Decode refuses values above 3, so a third flag needs
  // that check widened.
  w.U8(uint8_t((s.restoredFromStart ? 1 : 0) | (s.onIPhone ? 2 : 0)));
  w.U8(s.adFill);
  w.U8(s.adOrder);
  w.F64(s.adDuration);
  w.F64(s.adLoadDelay);
  w.F64(s.adRewardAfterClose);
  w.Var(s.prefs.size());
  // Entries must already be sorted by key without duplicates, because they are written as they
  // come and Decode refuses any other order.
  for (const auto& e : s.prefs) {
    w.Str(e.key);
    // The variant's index is the type tag. Decode reads 0 as int, 1 as float and 2 as string, so
    // reordering the variant's alternatives would change the file format.
    w.U8(uint8_t(e.value.index()));
    if (const int* i = std::get_if<int>(&e.value))
      w.Zig(*i);
    else if (const float* f = std::get_if<float>(&e.value))
      w.F32(*f);
    else
      w.Str(std::get<std::string>(e.value));
  }
  w.Var(r.steps);
  w.Var(r.inputs.size());
  uint32_t lastStep = 0;
  int64_t lastX = 0, lastY = 0;
  for (const InputRecord& in : r.inputs) {
    // Steps are stored as the distance from the previous input, so inputs must be in step order;
    // an earlier step would wrap round to a huge delta. The first distance counts from 0.
    const uint32_t delta = in.step - lastStep;
    lastStep = in.step;
    const uint8_t pointer = in.pointerId < 3 ? in.pointerId : 3;
    const uint8_t stepBits = delta < 7 ? uint8_t(delta) : 7;
    // One byte holds the kind in bits 0 to 2, the pointer in 3 and 4, and the step distance in 5
    // to 7. Pointer 3 and distance 7 mean that the real number follows. Pointer 1 at distance 2
    // adds 8 + 64 to the kind; pointer 5 at distance 20 adds 24 + 224 and is followed by 20, then
    // 5. The table's eight kinds fill their three bits.
    w.U8(uint8_t(uint8_t(in.kind) | (pointer << 3) | (stepBits << 5)));
    if (stepBits == 7) w.Var(delta);
    if (pointer == 3) w.Var(in.pointerId);
    switch (in.kind) {
      case InputRecord::Kind::PointerDown:
      case InputRecord::Kind::PointerMove:
      case InputRecord::Kind::PointerUp: {
        // Differences are taken between rounded positions, so rounding errors do not add up along
        // a drag. Going from 100 to 101.5 is 400 to 406 in quarters, and the 6 fits in one byte.
        // All pointers share the same last position, as they do in Decode.
        const int64_t x = Quarters(in.x), y = Quarters(in.y);
        w.Zig(x - lastX);
        w.Zig(y - lastY);
        lastX = x;
        lastY = y;
        break;
      }
      case InputRecord::Kind::KeyDown:
      case InputRecord::Kind::KeyUp:
        w.U8(uint8_t(std::max(0, KeyIndex(in.key))));
        break;
      case InputRecord::Kind::Resize:
        w.Zig(int64_t(in.x));
        w.Zig(int64_t(in.y));
        break;
      case InputRecord::Kind::Pause:
      case InputRecord::Kind::Focus:
        w.U8(in.flag ? 1 : 0);
        break;
    }
  }
  const Digest& d = r.digest;
  w.F32(d.distance);
  w.Var(d.gems);
  w.Var(d.coins);
  w.Var(d.heartsUsed);
  w.Var(d.deaths);
  w.Fixed(d.stateHash, 8);
  // The checksum is computed before Fixed appends its four bytes, so it covers everything from the
  // magic to the state hash.
  w.Fixed(Crc32(w.out.data(), w.out.size()), 4);
  // A member of a local is not moved implicitly, so without std::move the whole buffer would be
  // copied.
  return std::move(w.out);
}

std::optional<Replay> Decode(const std::vector<uint8_t>& bytes, std::string& error, const Limits& limits) {
  auto fail = [&](const std::string& why) -> std::optional<Replay> {
    error = why;
    return std::nullopt;
  };
  // Tested first, so that an oversized buffer is turned away before its checksum is computed.
  if (bytes.size() > limits.maxBytes)
    return fail("the replay is " + std::to_string(bytes.size()) + " bytes, more than the " +
                std::to_string(limits.maxBytes) + " a replay may have");
  // Nine bytes are the magic, the format and the checksum; with fewer, the indexing and the
  // subtractions below would leave the buffer.
  if (bytes.size() < sizeof kMagic + 1 + 4) return fail("the replay is truncated or damaged");
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return fail("not a replay file");
  if (bytes[4] != kFormat) return fail("replay format " + std::to_string(bytes[4]) + " is not known");
  const size_t body = bytes.size() - 4;
  const uint32_t stored = uint32_t(bytes[body]) | uint32_t(bytes[body + 1]) << 8 |
                          uint32_t(bytes[body + 2]) << 16 | uint32_t(bytes[body + 3]) << 24;
  if (Crc32(bytes.data(), body) != stored)
    return fail("the replay's checksum does not match (damaged or truncated)");
  // The reader spans the payload alone: of 100 bytes, body is 96 and the reader gets the 91 from
  // offset 5, so atEnd() later means that the payload was used up exactly.
  Reader rd(bytes.data() + 5, body - 5);
  Replay r;
  const uint64_t version = rd.Var();
  if (!rd.ok()) return fail("the replay is truncated or damaged");
  if (version != kRulesVersion)
    return fail("the replay was recorded with rules version " + std::to_string(version) +
                "; these are version " + std::to_string(kRulesVersion));
  r.rulesVersion = uint32_t(version);
  StartState& s = r.start;
  for (uint32_t& word : s.random.words) word = uint32_t(rd.Fixed(4));
  const uint64_t randomIndex = rd.Var();
  if (randomIndex > uint64_t(eng::Random::kWords)) rd.Fail();
  s.random.index = uint32_t(randomIndex);
  // Kept at 64 bits until the range checks below; narrowed at once, 2^32 + 800 would pass for a
  // width of 800.
  const int64_t width = rd.Zig(), height = rd.Zig();
  s.timeScale = rd.F32();
  s.time = rd.F32();
  s.unscaledTime = rd.F32();
  s.fixedTime = rd.F32();
  s.fixedAccumulator = rd.F64();
  s.frameCount = rd.Zig();
  s.speed = rd.F32();
  s.lastSpeed = rd.F32();
  const int64_t terrains = rd.Zig(), day = rd.Zig();
  const uint8_t flags = rd.U8();
  s.adFill = rd.U8();
  s.adOrder = rd.U8();
  s.adDuration = rd.F64();
  s.adLoadDelay = rd.F64();
  s.adRewardAfterClose = rd.F64();
  if (!rd.ok()) return fail("the replay is truncated or damaged");
  if (width < 1 || height < 1 || width > 16384 || height > 16384)
    return fail("the replay's screen size is out of range");
  if (!InRange32(terrains) || !InRange32(day) || flags > 3 || s.adFill > 2 || s.adOrder > 1)
    return fail("the replay's starting state is out of range");
  // This has to come before the range test below, since comparisons with NaN are false and a NaN
  // would slip through it.
  for (double v :
       {double(s.timeScale), double(s.time), double(s.unscaledTime), double(s.fixedTime), s.fixedAccumulator,
        double(s.speed), double(s.lastSpeed), s.adDuration, s.adLoadDelay, s.adRewardAfterClose})
    if (!std::isfinite(v)) return fail("the replay's starting state is not a number");
  if (s.timeScale < 0 || s.timeScale > 100 || s.adDuration < 0 || s.adDuration > 3600 || s.adLoadDelay < 0 ||
      s.adLoadDelay > 3600 || s.adRewardAfterClose < 0 || s.adRewardAfterClose > 3600 || s.frameCount < 0)
    return fail("the replay's starting state is out of range");
  s.screenWidth = int32_t(width);
  s.screenHeight = int32_t(height);
  s.terrainsSpawnedNumber = int32_t(terrains);
  s.day = int32_t(day);
  s.restoredFromStart = flags & 1;
  s.onIPhone = flags & 2;
  const uint64_t prefCount = rd.Var();
  if (!rd.ok()) return fail("the replay is truncated or damaged");
  if (prefCount > limits.maxPrefs)
    return fail("the replay holds " + std::to_string(prefCount) + " preferences, more than " +
                std::to_string(limits.maxPrefs));
  for (uint64_t i = 0; i < prefCount; ++i) {
    eng::KeyValueStore::Entry e;
    e.key = rd.Str(limits.maxString);
    const uint8_t type = rd.U8();
    if (type == 0) {
      const int64_t v = rd.Zig();
      if (!InRange32(v)) return fail("a preference of the replay is out of range");
      e.value = int(v);
    } else if (type == 1) {
      e.value = rd.F32();
    } else if (type == 2) {
      e.value = rd.Str(limits.maxString);
    } else {
      return fail("a preference of the replay has an unknown type");
    }
    // A failed read yields 0, which as a type looks like an int, so ok() is tested before the
    // entry is kept.
    if (!rd.ok()) return fail("the replay is truncated or damaged");
    // Strictly rising keys also rule out duplicates: a second "a" after "a" is refused.
    if (!s.prefs.empty() && !(s.prefs.back().key < e.key))
      return fail("the replay's preferences are out of order");
    s.prefs.push_back(std::move(e));
  }
  const uint64_t steps = rd.Var(), inputCount = rd.Var();
  if (!rd.ok()) return fail("the replay is truncated or damaged");
  if (steps > limits.maxSteps)
    return fail("the replay has " + std::to_string(steps) + " steps, more than the " +
                std::to_string(limits.maxSteps) + " a replay may have");
  if (inputCount > limits.maxInputs)
    return fail("the replay has " + std::to_string(inputCount) + " inputs, more than the " +
                std::to_string(limits.maxInputs) + " a replay may have");
  // Every input takes at least one byte: a count beyond what is left is a damaged file, found before reserving.
  if (inputCount > body) return fail("the replay is truncated or damaged");
  r.steps = uint32_t(steps);
  r.inputs.reserve(size_t(inputCount));
  uint64_t step = 0;
  int64_t x = 0, y = 0;
  const auto& keys = KeyNames();
  for (uint64_t i = 0; i < inputCount; ++i) {
    const uint8_t head = rd.U8();
    InputRecord in;
    const uint8_t kind = head & 7, pointer = (head >> 3) & 3, stepBits = head >> 5;
    in.kind = InputRecord::Kind(kind);
    const uint64_t delta = stepBits == 7 ? rd.Var() : stepBits;
    if (stepBits == 7 && delta < 7) rd.Fail();  // written short when it fits
    // Steps only go forward; a delta past the end (or one that would wrap round) is out of order.
    step = delta > steps ? steps + 1 : step + delta;
    in.pointerId = pointer;
    if (pointer == 3) {
      const uint64_t id = rd.Var();
      // Pointers 0 to 2 fit in the head byte, so the long form is refused for them, as it is for
      // short step distances.
      if (id < 3) rd.Fail();
      if (id > 15) return fail("an input of the replay names pointer " + std::to_string(id));
      in.pointerId = uint8_t(id);
    }
    if (!rd.ok()) return fail("the replay is truncated or damaged");
    // Step 0 can only come from leading inputs with distance 0; later on, distance 0 means the
    // same step as the input before.
    if (step == 0 || step > steps)
      return fail("input " + std::to_string(i + 1) + " of the replay is at step " + std::to_string(step) +
                  ", outside the replay's steps 1 to " + std::to_string(steps));
    in.step = uint32_t(step);
    switch (in.kind) {
      case InputRecord::Kind::PointerDown:
      case InputRecord::Kind::PointerMove:
      case InputRecord::Kind::PointerUp:
        x += rd.Zig();
        y += rd.Zig();
        if (std::llabs(x) > (int64_t(1) << 26) || std::llabs(y) > (int64_t(1) << 26))
          return fail("a pointer of the replay is out of range");
        in.x = float(double(x) / 4.0);
        in.y = float(double(y) / 4.0);
        break;
      case InputRecord::Kind::KeyDown:
      case InputRecord::Kind::KeyUp: {
        const uint8_t k = rd.U8();
        // The bound is tested before the lookup, because a byte can name up to 255 while the list
        // is shorter.
        if (k >= keys.size()) return fail("an input of the replay names an unknown key");
        in.key = keys[k];
        break;
      }
      case InputRecord::Kind::Resize: {
        const int64_t w = rd.Zig(), h = rd.Zig();
        if (w < 1 || h < 1 || w > 16384 || h > 16384) return fail("a resize of the replay is out of range");
        in.x = float(w);
        in.y = float(h);
        break;
      }
      case InputRecord::Kind::Pause:
      case InputRecord::Kind::Focus: {
        const uint8_t f = rd.U8();
        if (f > 1) return fail("an input of the replay is out of range");
        in.flag = f == 1;
        break;
      }
    }
    if (!rd.ok()) return fail("the replay is truncated or damaged");
    r.inputs.push_back(std::move(in));
  }
  Digest& d = r.digest;
  d.distance = rd.F32();
  const uint64_t gems = rd.Var(), coins = rd.Var(), hearts = rd.Var(), deaths = rd.Var();
  d.stateHash = rd.Fixed(8);
  if (!rd.ok()) return fail("the replay is truncated or damaged");
  // Every payload byte must be accounted for, even when the checksum matches.
  if (!rd.atEnd()) return fail("the replay has bytes after its end");
  // The counts were read at 64 bits and are tested before narrowing, so a larger one is refused
  // and does not wrap.
  if (gems > UINT32_MAX || coins > UINT32_MAX || hearts > UINT32_MAX || deaths > UINT32_MAX ||
      !std::isfinite(d.distance))
    return fail("the replay's digest is out of range");
  d.gems = uint32_t(gems);
  d.coins = uint32_t(coins);
  d.heartsUsed = uint32_t(hearts);
  d.deaths = uint32_t(deaths);
  return r;
}

// Makes the same magic, format and checksum checks as Decode but accepts a version other than
// kRulesVersion, so a replay that Decode turns down for its rules can still be told apart from a
// damaged file. It applies no size limit and gives no reason when it returns nothing.
std::optional<uint32_t> RulesVersionOf(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < sizeof kMagic + 1 + 4 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0 ||
      bytes[4] != kFormat)
    return std::nullopt;
  const size_t body = bytes.size() - 4;
  const uint32_t stored = uint32_t(bytes[body]) | uint32_t(bytes[body + 1]) << 8 |
                          uint32_t(bytes[body + 2]) << 16 | uint32_t(bytes[body + 3]) << 24;
  if (Crc32(bytes.data(), body) != stored) return std::nullopt;
  Reader rd(bytes.data() + 5, body - 5);
  const uint64_t v = rd.Var();
  if (!rd.ok() || v > UINT32_MAX) return std::nullopt;
  return uint32_t(v);
}

std::optional<std::vector<uint8_t>> ReadFile(const std::string& path, std::string& error, size_t maxBytes,
                                             bool followLinks) {
  std::string text, why;
  // The message depends on the outcome: a missing file is named by its path, an oversized one
  // extends the reader's own reason, and other failures use that reason or, if it is empty, a
  // general line with the path.
  switch (eng::ReadWholeFile(path, {.cap = maxBytes, .followLinks = followLinks}, text, &why)) {
    case eng::FileRead::Ok:
      return std::vector<uint8_t>(text.begin(), text.end());
    case eng::FileRead::Missing:
      return (error = "no replay file at " + path, std::nullopt);
    case eng::FileRead::TooLarge:
      return (error = why + ", more than a replay may have", std::nullopt);
    default:
      return (error = why.empty() ? "cannot read " + path : why, std::nullopt);
  }
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  // The view only borrows the bytes for the call, so they are not copied into a string first.
  return eng::ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                          error);
}

}  // namespace replay
