/*
 * Plays a replay in an engine of its own and compares the digest it claims with the one the run
 * reaches. Raw bytes go through Decode first, and only a replay it accepts gets an engine. The
 * world is prepared in order: services, scenes, the game's pre-load hook, the loading scene and
 * one zero-length step; then Playback drives fixed steps until it is done. A text from early()
 * makes the result a mismatch even when the digests agree.
 */
#include "replay/Verifier.h"

#include <cstdio>

#include "engine/Engine.h"
#include "engine/services/KeyValueStore.h"
#include "game/items/TimeServiceSettings.h"
#include "game/run/GameManager.h"
#include "game/scenes/Scenes.h"
#include "platform/shared/SimulatedAdNetwork.h"
#include "replay/Playback.h"

namespace replay {

StartState AdSettingsOf(int fill, int order, double duration, double loadDelay, double rewardAfterClose) {
  StartState s;
  s.adFill = uint8_t(fill);
  s.adOrder = uint8_t(order);
  s.adDuration = duration;
  s.adLoadDelay = loadDelay;
  s.adRewardAfterClose = rewardAfterClose;
  return s;
}

std::string Differences(const Digest& a, const Digest& b) {
  std::string out;
  auto add = [&](const std::string& what) { out += (out.empty() ? "" : ", ") + what; };
  if (a.distance != b.distance) {
    char text[96];
    // Nine significant digits tell any two finite floats apart, so unequal distances never print
    // alike.
    std::snprintf(text, sizeof text, "distance %.9g != %.9g", double(a.distance), double(b.distance));
    add(text);
  }
  auto count = [&](const char* name, uint32_t x, uint32_t y) {
    if (x != y) add(std::string(name) + " " + std::to_string(x) + " != " + std::to_string(y));
  };
  count("gems", a.gems, b.gems);
  count("coins", a.coins, b.coins);
  count("heartsUsed", a.heartsUsed, b.heartsUsed);
  count("deaths", a.deaths, b.deaths);
  if (a.stateHash != b.stateHash) add("hash");
  return out;
}

Verdict Verify(const Replay& r, Playing playing) {
  Verdict v;
  v.claimed = r.digest;
  v.steps = r.steps;
  auto prefs = eng::MakeMemoryStore();
  plat::SimulatedAdNetwork::Config ac;
  ac.fill = plat::SimulatedAdNetwork::Fill(r.start.adFill);
  ac.order = eng::AdNetwork::Platform(r.start.adOrder);
  ac.duration = r.start.adDuration;
  ac.loadDelay = r.start.adLoadDelay;
  ac.rewardAfterClose = r.start.adRewardAfterClose;
  ac.worker = false;  // the events due are raised in the step that makes them due, as the worker's are
  plat::SimulatedAdNetwork ads(ac);
  // The store, the network and this object live outside the block below, so the engine and world
  // that are handed their addresses are destroyed before them.
  game::TimeServiceSettings timeService;
  {
    eng::Engine engine(1, prefs.get());  // the generator takes the replay's state as the run begins
    eng::World& world = engine.world();
    world.unseen = playing == Playing::Unseen;
    world.log.SetSink([](const std::string&) {});
    world.SetService<eng::AdNetwork>(&ads);
    world.SetService<game::TimeServiceSettings>(&timeService);
    game::RegisterScenes(world);
    game::GameManager::OnBeforeSceneLoadRuntimeMethod(*prefs);
    world.scenes.LoadScene("LoadingScene");
    engine.Step(0.0f, false);
    Playback play(r, engine, [&engine](bool) { engine.Step(eng::Engine::kStep, false); });
    play.Begin();
    while (!play.done()) play.Step(false);
    v.reached = *play.reached();
    const std::string diff = Differences(v.claimed, v.reached);
    v.status = diff.empty() && play.early().empty() ? Verdict::Status::Match : Verdict::Status::Mismatch;
    // When both are set, the text from early() comes first, then "; " and the differences.
    v.reason = play.early().empty() ? diff : play.early() + (diff.empty() ? "" : "; " + diff);
    world.SetService<eng::AdNetwork>(nullptr);
  }
  return v;
}

Verdict Verify(const std::vector<uint8_t>& bytes, const Limits& limits, Playing playing) {
  Verdict v;
  std::string error;
  std::optional<Replay> r = Decode(bytes, error, limits);
  if (!r) {
    v.reason = error;
    // Refused is the default status. It becomes OtherVersion only when the file's magic, format
    // and checksum hold and its rules number differs from kRulesVersion; the reason stays Decode's
    // either way.
    if (const auto version = RulesVersionOf(bytes); version && *version != kRulesVersion)
      v.status = Verdict::Status::OtherVersion;
    return v;
  }
  return Verify(*r, playing);
}

}  // namespace replay
