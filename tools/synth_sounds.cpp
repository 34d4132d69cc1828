// Synthesises the game's sound effects and its 96-second music as 16-bit mono 44.1 kHz WAV files.
//   synth_sounds <output folder>
// Everything is generated from fixed seeds, so a rerun writes byte-identical files. The game ships them as
// Ogg Vorbis (a tenth of the size; decoded by engine/audio with stb_vorbis), encoded with Debian's
// vorbis-tools (the music at 22.05 kHz and a lower quality, so the long piece stays small to download):
//   for f in OUT/*.wav; do oggenc -Q -q 2 -o assets/Audio/$(basename "$f" .wav).ogg "$f"; done
//   oggenc -Q -q 0 --resample 22050 -o assets/Audio/music.ogg OUT/music.wav
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr float kPeak = 0.85f;  // every file is normalised to this, safely below clipping

using Buffer = std::vector<float>;

int Samples(double seconds) {
  return int(std::lround(seconds * kRate));
}

double MidiToHz(double note) {
  return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// Deterministic white noise.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
  float Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return float(state_ >> 8) / float(1u << 23) - 1.0f;
  }

 private:
  uint32_t state_;
};

// One-pole low-pass; `cutoff` in Hz.
class LowPass {
 public:
  explicit LowPass(double cutoff) { SetCutoff(cutoff); }
  void SetCutoff(double cutoff) { a_ = float(1.0 - std::exp(-2.0 * kPi * cutoff / kRate)); }
  float Process(float x) { return y_ += a_ * (x - y_); }

 private:
  float a_ = 1.0f, y_ = 0.0f;
};

// Band-limited step correction, so pulse waves do not alias into a hiss.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Zero-mean pulse: narrow duties would otherwise push the whole mix off centre.
double Pulse(double phase, double dt, double duty) {
  double y = phase < duty ? 1.0 : -1.0;
  y += PolyBlep(phase, dt);
  y -= PolyBlep(std::fmod(phase + 1.0 - duty, 1.0), dt);
  return y - (2.0 * duty - 1.0);
}

double Triangle(double phase) {
  return 4.0 * std::abs(phase - 0.5) - 1.0;
}

// Oscillator with a running phase, so frequency sweeps stay continuous.
struct Osc {
  double phase = 0.0;
  double Step(double hz) {
    const double p = phase;
    phase += hz / kRate;
    phase -= std::floor(phase);
    return p;
  }
};

// Attack / exponential decay envelope at time t (s).
double Pluck(double t, double attack, double decay) {
  if (t < 0.0) return 0.0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// Attack, hold at 1 until `length`, then release.
double Gate(double t, double length, double attack, double release) {
  if (t < 0.0) return 0.0;
  double a = t < attack ? t / attack : 1.0;
  if (t > length) a *= std::max(0.0, 1.0 - (t - length) / release);
  return a;
}

// Loops have no ends, so a constant offset can simply be taken out.
void RemoveOffset(Buffer& b) {
  double sum = 0.0;
  for (float s : b) sum += s;
  const float mean = b.empty() ? 0.0f : float(sum / double(b.size()));
  for (float& s : b) s -= mean;
}

void Normalise(Buffer& b) {
  float peak = 0.0f;
  for (float s : b) peak = std::max(peak, std::abs(s));
  if (peak <= 0.0f) return;
  for (float& s : b) s *= kPeak / peak;
}

// Short fades at both ends of one-shots, so nothing starts or stops with a click.
void FadeEnds(Buffer& b, double in = 0.002, double out = 0.01) {
  const int ni = std::min<int>(Samples(in), int(b.size()));
  const int no = std::min<int>(Samples(out), int(b.size()));
  for (int i = 0; i < ni; ++i) b[i] *= float(i) / float(ni);
  for (int i = 0; i < no; ++i) b[b.size() - 1 - i] *= float(i) / float(no);
}

// Renders `length + fade` seconds and folds the tail over the head, so the last sample runs
// straight into the first one when the clip loops.
Buffer Loop(double length, double fade, const std::function<float(int)>& sample) {
  const int n = Samples(length), f = Samples(fade);
  Buffer raw(size_t(n + f));
  for (int i = 0; i < n + f; ++i) raw[i] = sample(i);
  Buffer out(raw.begin(), raw.begin() + n);
  for (int i = 0; i < f; ++i) {
    const float t = float(i) / float(f);
    out[i] = raw[i] * std::sqrt(t) + raw[n + i] * std::sqrt(1.0f - t);
  }
  RemoveOffset(out);
  return out;
}

bool WriteWav(const std::filesystem::path& path, const eng::AudioClip& clip) {
  std::ofstream f(path, std::ios::binary);
  if (!f) return false;
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t bytes = uint32_t(clip.samples.size() * 2);
  f.write("RIFF", 4);
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(uint32_t(clip.sampleRate));
  u32(uint32_t(clip.sampleRate * 2));
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(bytes);
  for (float s : clip.samples) {
    const float c = std::clamp(s, -1.0f, 1.0f);
    u16(uint16_t(int16_t(std::lround(c * 32767.0f))));
  }
  return bool(f);
}

// ---- effects ----

Buffer Jump() {
  // A springy blip: a pulse sweeping up with a wobble, over a soft sine.
  Buffer b(Samples(0.32));
  Osc lead, sub;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = double(i) / kRate;
    const double sweep = 260.0 * std::pow(3.4, std::min(t / 0.18, 1.0));
    const double hz = sweep * (1.0 + 0.035 * std::sin(2.0 * kPi * 14.0 * t));
    const double v =
        0.5 * Pulse(lead.Step(hz), hz / kRate, 0.25) + 0.5 * std::sin(2.0 * kPi * sub.Step(hz * 0.5));
    b[i] = float(v * Pluck(t, 0.005, 0.09));
  }
  FadeEnds(b);
  Normalise(b);
  return b;
}

// Two-note pickup chime; `low` and `high` are MIDI notes.
Buffer Chime(double low, double high) {
  Buffer b(Samples(0.36));
  Osc a, a2, c, c2;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = double(i) / kRate;
    const double f1 = MidiToHz(low), f2 = MidiToHz(high);
    double v = 0.0;
    const double e1 =
        t < 0.075 ? Pluck(t, 0.002, 0.05) : Pluck(t, 0.002, 0.05) * std::exp(-(t - 0.075) / 0.01);
    v += e1 * (std::sin(2.0 * kPi * a.Step(f1)) + 0.3 * std::sin(2.0 * kPi * a2.Step(f1 * 2.0)));
    const double e2 = Pluck(t - 0.07, 0.002, 0.09);
    v += e2 * (std::sin(2.0 * kPi * c.Step(f2)) + 0.35 * std::sin(2.0 * kPi * c2.Step(f2 * 2.0)) +
               0.12 * Triangle(std::fmod(t * f2 * 3.0, 1.0)));
    b[i] = float(v);
  }
  FadeEnds(b);
  Normalise(b);
  return b;
}

// Bell (two-operator FM) note added into a buffer.
void AddBell(Buffer& b, double start, double hz, double decay, double gain) {
  const int s0 = Samples(start);
  const int n = std::min<int>(Samples(decay * 6.0), int(b.size()) - s0);
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / kRate;
    const double index = 2.5 * std::exp(-t / (decay * 0.4));
    const double mod = std::sin(2.0 * kPi * hz * 3.5 * t) * index;
    b[s0 + i] += float(gain * Pluck(t, 0.002, decay) * std::sin(2.0 * kPi * hz * t + mod));
  }
}

Buffer Gem() {
  Buffer b(Samples(0.7));
  const double notes[] = {88, 92, 95, 100};  // E6 G#6 B6 E7
  for (int k = 0; k < 4; ++k) AddBell(b, 0.045 * k, MidiToHz(notes[k]), 0.12 + 0.03 * k, 1.0 - 0.12 * k);
  Noise noise(7);
  LowPass lp(6000.0);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = double(i) / kRate;
    const float n = noise.Next();
    b[i] += float(0.05 * Pluck(t, 0.01, 0.15)) * (n - lp.Process(n));  // a little sparkle on top
  }
  FadeEnds(b);
  Normalise(b);
  return b;
}

// NEW BEST: three quick rising bells, then a bright held chord with a little vibrato.
Buffer NewBest() {
  Buffer b(Samples(1.4));
  const double run[] = {72, 76, 79};  // C5 E5 G5
  for (int k = 0; k < 3; ++k) AddBell(b, 0.09 * k, MidiToHz(run[k]), 0.09, 0.8);
  const double chord[] = {84, 88, 91};  // C6 E6 G6
  const int s0 = Samples(0.27);
  for (double note : chord) {
    Osc o;
    for (int i = s0; i < int(b.size()); ++i) {
      const double t = double(i - s0) / kRate;
      const double hz = MidiToHz(note) * (1.0 + 0.005 * std::sin(2.0 * kPi * 5.5 * t));
      const double p = o.Step(hz);
      b[i] += float(0.35 * (0.6 * Triangle(p) + 0.4 * std::sin(2.0 * kPi * p)) * Pluck(t, 0.01, 0.4));
    }
  }
  FadeEnds(b);
  Normalise(b);
  return b;
}

Buffer Death() {
  Buffer b(Samples(1.45));
  // The thud: a falling sine with a burst of low noise.
  Osc thud;
  Noise noise(99);
  LowPass lp(400.0);
  for (int i = 0; i < Samples(0.35); ++i) {
    const double t = double(i) / kRate;
    const double hz = 40.0 + 80.0 * std::exp(-t / 0.05);
    b[i] += float(std::sin(2.0 * kPi * thud.Step(hz)) * Pluck(t, 0.002, 0.09));
    b[i] += float(0.6 * Pluck(t, 0.001, 0.04)) * lp.Process(noise.Next());
  }
  // Then a sad descending line, each note sagging a little.
  const double notes[] = {67, 64, 60, 55};
  for (int k = 0; k < 4; ++k) {
    const double start = 0.2 + 0.24 * k, len = k == 3 ? 0.5 : 0.2;
    const int s0 = Samples(start);
    Osc o;
    for (int i = 0; i < Samples(len + 0.08) && s0 + i < int(b.size()); ++i) {
      const double t = double(i) / kRate;
      const double hz = MidiToHz(notes[k]) * (1.0 - 0.03 * t / len);
      const double v = Pulse(o.Step(hz), hz / kRate, 0.5) * 0.35 * Gate(t, len, 0.005, 0.08);
      b[s0 + i] += float(v * (k == 3 ? std::exp(-t / 0.4) : 1.0));
    }
  }
  FadeEnds(b, 0.001, 0.05);
  Normalise(b);
  return b;
}

Buffer Car() {
  // An engine revving up and back once per loop: harmonics of the firing rate plus exhaust noise.
  const double length = 2.0;
  Osc o;
  Noise noise(5);
  LowPass lp(700.0), tone(2500.0);
  Buffer b = Loop(length, 0.25, [&](int i) {
    const double t = double(i) / kRate;
    const double rev = 0.5 - 0.5 * std::cos(2.0 * kPi * t / length);
    const double hz = 48.0 + 42.0 * rev;
    const double p = o.Step(hz);
    double v = 0.0;
    for (int h = 1; h <= 6; ++h) v += std::sin(2.0 * kPi * p * h + 0.3 * h) / h;
    v += 0.5 * Pulse(p, hz / kRate, 0.18);
    const float n = lp.Process(noise.Next());
    return tone.Process(float(0.55 * v * (0.8 + 0.2 * rev)) + 1.2f * n * float(0.6 + 0.4 * rev));
  });
  Normalise(b);
  return b;
}

Buffer Plane() {
  // Propeller drone: a buzzing tone chopped by the blades, over wind.
  const double length = 2.0;
  Osc o, blade;
  Noise noise(11);
  LowPass wind(900.0), tone(3000.0);
  Buffer b = Loop(length, 0.25, [&](int i) {
    const double t = double(i) / kRate;
    const double hz = 118.0 + 3.0 * std::sin(2.0 * kPi * t / length);
    const double p = o.Step(hz);
    const double chop = 0.6 + 0.4 * std::sin(2.0 * kPi * blade.Step(22.0));
    const double v = 0.45 * Pulse(p, hz / kRate, 0.3) + 0.35 * std::sin(2.0 * kPi * p * 2.0);
    const float w = wind.Process(noise.Next());
    return tone.Process(float(v * chop) + 0.9f * w);
  });
  Normalise(b);
  return b;
}

Buffer Tank() {
  // Deep rumble with the clank of the tracks six times a second.
  const double length = 2.0;
  Osc o, o2;
  Noise noise(13), clankNoise(17);
  LowPass rumble(180.0), body(900.0), clankTone(3200.0);
  Buffer b = Loop(length, 0.2, [&](int i) {
    const double t = double(i) / kRate;
    const double hz = 36.0 + 2.0 * std::sin(2.0 * kPi * t / length);
    double v = 0.5 * (2.0 * o.Step(hz) - 1.0) + 0.4 * std::sin(2.0 * kPi * o2.Step(hz * 2.02));
    v = body.Process(float(v));
    const float r = rumble.Process(noise.Next()) * 2.5f;
    const double ct = std::fmod(t, 1.0 / 6.0);
    const float c = clankTone.Process(clankNoise.Next()) * float(0.5 * std::exp(-ct / 0.012));
    return float(0.8 * v) + r + c;
  });
  Normalise(b);
  return b;
}

Buffer Click() {
  Buffer b(Samples(0.06));
  Noise noise(3);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = double(i) / kRate;
    b[i] = float(std::sin(2.0 * kPi * 1800.0 * t) * Pluck(t, 0.0005, 0.012) +
                 0.3 * noise.Next() * Pluck(t, 0.0002, 0.003));
  }
  FadeEnds(b, 0.0005, 0.01);
  Normalise(b);
  return b;
}

// A bright rising arpeggio over a coin's chime: the shop's purchase.
Buffer Bought() {
  Buffer b(Samples(0.8));
  const double notes[] = {72, 76, 79, 84};  // C5 E5 G5 C6
  for (int k = 0; k < 4; ++k) AddBell(b, 0.07 * k, MidiToHz(notes[k]), 0.10 + 0.04 * k, 0.9 - 0.1 * k);
  const Buffer chime = Chime(84, 91);
  for (size_t i = 0; i < chime.size() && i < b.size(); ++i) b[i] += 0.5f * chime[i];
  FadeEnds(b);
  Normalise(b);
  return b;
}

// Two low, falling buzzes: the shop's "not enough coins".
Buffer Denied() {
  Buffer b(Samples(0.36));
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = double(i) / kRate;
    const double local = t < 0.16 ? t : t - 0.18;
    if (local < 0.0) continue;
    const double hz = (t < 0.16 ? 220.0 : 185.0) * (1.0 - 0.12 * local / 0.16);
    const double square = std::sin(2.0 * kPi * hz * local) > 0.0 ? 1.0 : -1.0;
    b[i] = float((0.55 * square + 0.45 * std::sin(2.0 * kPi * hz * 0.5 * local)) * Pluck(local, 0.004, 0.09));
  }
  FadeEnds(b, 0.002, 0.02);
  Normalise(b);
  return b;
}

// ---- music ----

// A cheerful chiptune at 120 beats per minute, 48 bars (96 s) in sections: an intro, the tune (A), a
// second tune in the minor (B), the tune again with a second voice (A'), a slower bridge, the tune at its
// fullest (A'') and an outro that leads back into the intro. Notes are mixed into a ring, so the tails of
// the last bar ring on into the first and the loop has no seam.
class Song {
 public:
  static constexpr double kBeat = 0.5;

  Song() {
    // Chords by name: arpeggio notes (and the root two octaves down for the bass).
    enum { C, G, Am, F, Em, Dm };
    const int tuneA[8][8] = {{76, 79, 84, 79, 76, 79, 72, 74}, {74, -1, 71, 74, 79, -1, 77, 76},
                             {76, -1, 72, 76, 81, -1, 79, 77}, {77, 76, 74, 72, 74, -1, -1, 0},
                             {76, 79, 84, 79, 76, 79, 84, 86}, {86, -1, 83, 79, 74, -1, 79, 83},
                             {84, -1, 81, 77, 72, -1, 77, 81}, {79, -1, 77, 74, 71, -1, 74, -1}};
    const int chordsA[8] = {C, G, Am, F, C, G, F, G};
    const int tuneB[8][8] = {{81, -1, 79, 76, 77, -1, 76, 72}, {72, -1, 74, 76, 77, 79, 81, -1},
                             {79, -1, 76, 72, 74, -1, 72, 71}, {71, -1, 72, 74, 79, -1, -1, 0},
                             {81, -1, 83, 84, 83, 81, 79, 77}, {77, -1, 76, 74, 72, -1, 74, 76},
                             {74, -1, 71, 74, 79, -1, 77, 74}, {74, -1, -1, -1, 71, -1, 74, -1}};
    const int chordsB[8] = {Am, F, C, G, Am, F, G, G};
    const int tuneBridge[8][8] = {{77, -1, -1, -1, 76, -1, -1, -1}, {74, -1, -1, -1, 79, -1, -1, -1},
                                  {79, -1, -1, -1, 76, -1, -1, -1}, {76, -1, -1, -1, 72, -1, -1, -1},
                                  {74, -1, -1, -1, 77, -1, -1, -1}, {79, -1, -1, -1, 71, -1, -1, -1},
                                  {72, -1, 74, -1, 76, -1, 77, -1}, {79, -1, -1, -1, -1, -1, 0, 0}};
    const int chordsBridge[8] = {F, G, Em, Am, Dm, Em, F, G};
    const int chordsIntro[4] = {C, C, F, G};
    const int chordsOutro[4] = {C, G, F, G};

    auto section = [&](const char* name, int bars, const int* chords, const int(*tune)[8], Part part) {
      sections_.push_back({name, int(bars_.size()), bars});
      for (int b = 0; b < bars; ++b) {
        Bar bar;
        bar.chord = chords[b];
        if (tune) std::copy(tune[b], tune[b] + 8, bar.tune);
        bar.part = part;
        bar.fill = b == bars - 1;
        bars_.push_back(bar);
      }
    };
    section("intro", 4, chordsIntro, nullptr, Part::Intro);
    section("A", 8, chordsA, tuneA, Part::Tune);
    section("B", 8, chordsB, tuneB, Part::Minor);
    section("A'", 8, chordsA, tuneA, Part::TuneWithVoice);
    section("bridge", 8, chordsBridge, tuneBridge, Part::Bridge);
    section("A''", 8, chordsA, tuneA, Part::Fullest);
    section("outro", 4, chordsOutro, nullptr, Part::Outro);
    ring_.assign(size_t(Samples(kBeat * 4 * double(bars_.size()))), 0.0f);
  }

  Buffer Render() {
    for (int i = 0; i < int(bars_.size()); ++i) {
      Melody(i);
      Bass(i);
      Arpeggio(i);
      Drums(i);
    }
    RemoveOffset(ring_);
    Normalise(ring_);
    return ring_;
  }

  void PrintSections() const {
    for (const Section& s : sections_)
      std::printf("  %-7s bars %2d-%2d  %5.1f-%5.1f s\n", s.name, s.first + 1, s.first + s.bars,
                  s.first * 4 * kBeat, (s.first + s.bars) * 4 * kBeat);
  }

 private:
  enum class Part { Intro, Tune, Minor, TuneWithVoice, Bridge, Fullest, Outro };
  struct Bar {
    int chord = 0;
    int tune[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // MIDI notes per eighth; -1 holds the previous note, 0 rests
    Part part = Part::Tune;
    bool fill = false;  // the last bar of its section
  };
  struct Section {
    const char* name;
    int first, bars;
  };
  static constexpr int kChords[6][4] = {{60, 64, 67, 72}, {59, 62, 67, 71}, {57, 60, 64, 69},
                                        {57, 60, 65, 69}, {59, 64, 67, 71}, {57, 62, 65, 69}};
  static constexpr int kRoots[6] = {36, 43, 45, 41, 40, 38};

  static double BarStart(int bar) { return bar * 4 * kBeat; }

  void Add(int start, int length, const std::function<float(int)>& sample) {
    const int n = int(ring_.size());
    for (int i = 0; i < length; ++i) ring_[size_t((start + i) % n)] += sample(i);
  }

  void Note(double start, double length, double midi, double gain, double duty, double vibrato,
            bool triangle = false) {
    const double hz0 = MidiToHz(midi);
    const double release = 0.06;
    Osc o;
    Add(Samples(start), Samples(length + release), [=](int i) mutable {
      const double t = double(i) / kRate;
      const double vib = vibrato * std::sin(2.0 * kPi * 5.5 * t) * std::min(1.0, t / 0.15);
      const double hz = hz0 * (1.0 + vib);
      const double p = o.Step(hz);
      const double wave = triangle ? Triangle(p) : Pulse(p, hz / kRate, duty);
      const double env = Gate(t, length, 0.004, release) * (0.75 + 0.25 * std::exp(-t / 0.08));
      return float(gain * wave * env);
    });
  }

  // The bar's tune: held notes run on to the next note or rest, within the bar.
  void Melody(int index) {
    const Bar& bar = bars_[size_t(index)];
    if (bar.part == Part::Intro || bar.part == Part::Outro) return;
    const double duty = bar.part == Part::Minor ? 0.5 : bar.part == Part::Fullest ? 0.125 : 0.25;
    const double vibrato = bar.part == Part::Bridge ? 0.012 : 0.006;
    for (int e = 0; e < 8; ++e) {
      if (bar.tune[e] <= 0) continue;
      int len = 1;
      while (e + len < 8 && bar.tune[e + len] == -1) ++len;
      const double at = BarStart(index) + e * kBeat * 0.5, dur = len * kBeat * 0.5 - 0.03;
      Note(at, dur, bar.tune[e], 0.32, duty, vibrato);
      // A second voice: an octave down on a triangle, or a sixth below for the fullest pass.
      if (bar.part == Part::TuneWithVoice) Note(at, dur, bar.tune[e] - 12, 0.22, 0.5, 0.0, true);
      if (bar.part == Part::Fullest) Note(at, dur, bar.tune[e] - 9, 0.14, 0.25, 0.004);
    }
  }

  void Bass(int index) {
    const Bar& bar = bars_[size_t(index)];
    const int root = kRoots[bar.chord];
    const double b0 = BarStart(index);
    if (bar.part == Part::Bridge || bar.part == Part::Intro) {  // whole beats, held
      for (int beat = 0; beat < 4; ++beat)
        Note(b0 + beat * kBeat, kBeat * 0.85, root + (beat == 2 ? 7 : 0), 0.5, 0.5, 0.0, true);
      return;
    }
    for (int e = 0; e < 8; ++e) {
      const int note = root + ((e % 2) ? 12 : 0) + (bar.part == Part::Minor && e == 6 ? 7 : 0);
      Note(b0 + e * kBeat * 0.5, kBeat * 0.5 * 0.7, note, 0.5, 0.5, 0.0, true);
    }
  }

  void Arpeggio(int index) {
    const Bar& bar = bars_[size_t(index)];
    const int* chord = kChords[bar.chord];
    const bool slow = bar.part == Part::Bridge;
    const double gain = bar.part == Part::Intro || bar.part == Part::Outro ? 0.1 : 0.07;
    const int steps = slow ? 8 : 16;
    for (int s = 0; s < steps; ++s) {
      const int note = chord[(s % 8 < 4) ? s % 4 : 3 - s % 4];
      const double step = 4 * kBeat / steps;
      Note(BarStart(index) + s * step, step * 0.6, note + 12, gain, slow ? 0.375 : 0.5, 0.0);
    }
  }

  void Kick(double at) {
    Osc o;
    Add(Samples(at), Samples(0.25), [=](int i) mutable {
      const double t = double(i) / kRate;
      const double hz = 45.0 + 110.0 * std::exp(-t / 0.03);
      return float(0.9 * std::sin(2.0 * kPi * o.Step(hz)) * Pluck(t, 0.001, 0.08));
    });
  }

  void Snare(double at, double gain) {
    Noise noise(uint32_t(at * 1000.0) + 1u);
    LowPass lp(5000.0);
    Osc o;
    Add(Samples(at), Samples(0.2), [=](int i) mutable {
      const double t = double(i) / kRate;
      const double tone = 0.4 * std::sin(2.0 * kPi * o.Step(185.0)) * Pluck(t, 0.001, 0.03);
      return float(gain * (tone + 0.6 * lp.Process(noise.Next()) * Pluck(t, 0.001, 0.06)));
    });
  }

  void Hat(double at, double gain) {
    Noise noise(uint32_t(at * 977.0) + 3u);
    LowPass lp(7000.0);
    Add(Samples(at), Samples(0.05), [=](int i) mutable {
      const double t = double(i) / kRate;
      const float n = noise.Next();
      return float(gain * Pluck(t, 0.0005, 0.012)) * (n - lp.Process(n));
    });
  }

  void Drums(int index) {
    const Bar& bar = bars_[size_t(index)];
    const double b0 = BarStart(index);
    const bool quiet = bar.part == Part::Intro || bar.part == Part::Outro;
    if (bar.part == Part::Bridge) {  // half time: a kick on one, a snare on three
      Kick(b0);
      Snare(b0 + 2 * kBeat, 0.35);
      for (int q = 0; q < 4; ++q) Hat(b0 + q * kBeat, 0.25);
    } else if (quiet) {  // the intro and outro: hats, with the kick coming in
      for (int e = 0; e < 8; ++e) Hat(b0 + e * kBeat * 0.5, (e % 2) ? 0.3 : 0.18);
      if (index % 2) Kick(b0);
    } else {
      Kick(b0);
      Kick(b0 + 2 * kBeat);
      if (index % 2) Kick(b0 + 2.5 * kBeat);
      Snare(b0 + kBeat, 0.45);
      Snare(b0 + 3 * kBeat, 0.45);
      for (int e = 0; e < 8; ++e) Hat(b0 + e * kBeat * 0.5, (e % 2) ? 0.35 : 0.2);
      if (bar.part == Part::Fullest)  // sixteenths of hats on the off-beats
        for (int e = 0; e < 8; ++e) Hat(b0 + e * kBeat * 0.5 + kBeat * 0.25, 0.12);
    }
    if (bar.fill)  // a small fill into the next section
      for (int s = 1; s < 4; ++s) Snare(b0 + 3 * kBeat + s * kBeat * 0.25, 0.25 + 0.06 * s);
  }

  std::vector<Bar> bars_;
  std::vector<Section> sections_;
  Buffer ring_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);

  struct Sound {
    const char* file;
    std::function<Buffer()> make;
  };
  const Sound sounds[] = {
      {"jump.wav", Jump},
      {"coin.wav", [] { return Chime(83, 88); }},   // B5 -> E6
      {"coin2.wav", [] { return Chime(85, 90); }},  // C#6 -> F#6
      {"coin3.wav", [] { return Chime(87, 92); }},  // D#6 -> G#6
      {"gem.wav", Gem},
      {"death.wav", Death},
      {"car.wav", Car},
      {"plane.wav", Plane},
      {"tank.wav", Tank},
      {"click.wav", Click},
      {"denied.wav", Denied},
      {"bought.wav", Bought},
      {"best.wav", NewBest},
      {"music.wav",
       [] {
         Song song;
         song.PrintSections();
         return song.Render();
       }},
  };
  int failures = 0;
  for (const Sound& s : sounds) {
    eng::AudioClip clip;
    clip.name = s.file;
    clip.sampleRate = kRate;
    clip.samples = s.make();
    const std::filesystem::path path = dir / s.file;
    if (WriteWav(path, clip)) {
      std::printf("%-14s %6.2f s\n", s.file, double(clip.Length()));
    } else {
      std::fprintf(stderr, "could not write %s\n", path.string().c_str());
      ++failures;
    }
  }
  return failures ? 1 : 0;
}
