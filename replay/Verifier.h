#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "replay/Replay.h"

namespace replay {

// The game's rules alone, playing a replay to its end: a world with its scenes, in-memory preferences and the
// stand-in advertising network, and no window, sound, store, web or game services. Bounded: a replay over
// `limits` is refused before anything runs, and the run takes at most the replay's steps.
struct Verdict {
  // OtherVersion: a sound file of other rules than these, not played (a server keeps its score unverified).
  enum class Status { Match, Mismatch, Refused, OtherVersion };
  Status status = Status::Refused;
  std::string reason;  // why it was refused or what differs
  Digest claimed, reached;
  uint32_t steps = 0;
};

// How a replay is played. Unseen (the default): the world is marked unseen, so what only shows is left out
// (World::unseen) — the same rules, the same digest, sooner. Whole: every component does all it does in a
// window, drawing aside (to check the two agree).
enum class Playing { Unseen, Whole };

Verdict Verify(const std::vector<uint8_t>& bytes, const Limits& limits = {},
               Playing playing = Playing::Unseen);
// The same for a replay already read.
Verdict Verify(const Replay& replay, Playing playing = Playing::Unseen);

// What a digest differs in, e.g. "distance 812.5 != 790.25, hash"; empty when equal.
std::string Differences(const Digest& claimed, const Digest& reached);

// The advertising network a replay's starting state describes (also used by the window's playback).
StartState AdSettingsOf(int fill, int order, double duration, double loadDelay, double rewardAfterClose);

}  // namespace replay
