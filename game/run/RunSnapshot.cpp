/*
 * Builds JSON readouts of the hint, the run's earnings and the milestone banner from components on
 * objects found by name. Each function returns JSON null when its source is missing or has nothing
 * to report, so a reader can tell that from a zero.
 */
#include "game/run/RunSnapshot.h"

#include "engine/core/World.h"
#include "game/run/MoveHints.h"
#include "game/run/RunResults.h"
#include "game/runner/Norrik.h"

namespace game {

namespace {

// Gives null both when the object is absent and when it lacks the component.
template <typename T>
T* Find(eng::World& world, const char* object) {
  eng::GameObject* o = world.Find(object);
  return o ? o->GetComponent<T>() : nullptr;
}

// An unset text gives an empty string, so its key stays in the output.
std::string TextOf(const eng::Handle<eng::Text>& t) {
  return t ? t->text : std::string();
}

}  // namespace

nlohmann::ordered_json HintSnapshot(eng::World& world) {
  const MoveHints* hints = Find<MoveHints>(world, "MoveHints");
  const std::optional<Move> move = hints ? hints->Shown() : std::nullopt;
  if (!move) return nullptr;
  // Indexed by the value of Move, so the names must keep that enum's order.
  static const char* const kNames[kMoveCount] = {"column", "jump", "slide"};
  return {{"move", kNames[int(*move)]}, {"caption", TextOf(hints->caption)}, {"key", TextOf(hints->keyLine)}};
}

nlohmann::ordered_json ResultsSnapshot(eng::World& world) {
  const RunResults* results = Find<RunResults>(world, "RunResults");
  const Norrik* n = results ? results->norrik.get() : nullptr;
  if (!n || !n->runStarted) return nullptr;
  return {{"shown", results->ResultsShown()},
          {"distance", n->runMetric},
          {"gems", n->tally.gems},
          {"coins", n->tally.coins},
          {"hearts", n->tally.hearts},
          {"newBest", results->NewBest()},
          {"milestones", results->MilestonesPassed()}};
}

nlohmann::ordered_json BannerSnapshot(eng::World& world) {
  const RunResults* results = Find<RunResults>(world, "RunResults");
  if (!results || results->BannerMilestone() == 0) return nullptr;
  return {{"followers", results->BannerMilestone()},
          {"title", TextOf(results->bannerTitle)},
          {"text", TextOf(results->bannerText)}};
}

}  // namespace game
