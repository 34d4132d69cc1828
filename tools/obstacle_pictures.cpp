// Photographs each obstacle as a player meets it, a few strides ahead of the runner in its column, at a
// phone's size (390x844 CSS pixels), with the game's own renderer:
//   SDL_VIDEODRIVER=offscreen obstacle_pictures <output folder, normally docs/screenshots>
// Writes obstacle-<name>.png for what is jumped over, slid under and gone around.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/GameSession.h"
#include "app/Options.h"
#include "engine/core/World.h"
#include "engine/services/KeyValueStore.h"
#include "game/run/GameManager.h"
#include "game/run/MoveHints.h"
#include "game/runner/Norrik.h"

namespace {

constexpr float kAhead = 7.0f;  // world units from the runner to the obstacle
constexpr int kSettleFrames = 50;

struct Shot {
  const char* obstacle;  // the catalogue's name ("Barrier": the extra barrier across the track)
  const char* file;
};
const Shot kShots[] = {
    {"LowBarrier", "obstacle-low-barrier.png"},
    {"Wooden fence", "obstacle-fence.png"},
    {"Crate", "obstacle-crate.png"},
    {"ConePair", "obstacle-cones.png"},
    {"Water", "obstacle-water.png"},
    {"HighBar", "obstacle-high-bar.png"},
    {"Barrier", "obstacle-barrier.png"},
    {"RockWall", "obstacle-rock.png"},
};

// Everything the track carries that stops a runner, bridges aside.
void ClearObstacles(eng::World& w, eng::Transform& node) {
  for (eng::Transform* child : node.children()) {
    eng::GameObject* o = child->gameObject();
    if (o->tag == "obstacle" && o->name.find("Bridgehead") == std::string::npos &&
        o->name.find("Deep water") == std::string::npos) {
      o->SetActive(false);
      w.Destroy(o);
    } else {
      ClearObstacles(w, *child);
    }
  }
}

bool Photograph(const Shot& shot, const std::filesystem::path& out) {
  app::GameSession::Config config;
  config.seed = 4;
  config.echoLog = false;
  app::GameSession session(config);
  eng::KeyValueStore& prefs = session.prefs();
  prefs.SetInt("acceptTerms", 1);
  prefs.SetInt(game::MoveHints::LearnedKey, 7);  // the picture shows the obstacle alone
  session.StepUntilScene("Game", 11.0f);
  eng::World& w = session.world();
  for (int i = 0; i < 3; ++i) session.StepFixed();
  if (eng::GameObject* play = w.Find("PlayButton")) play->GetComponent<eng::Button>()->Click();
  for (int i = 0; i < 70; ++i) session.StepFixed();  // the opening jump is over
  auto* gm = w.FindObjectOfType<game::GameManager>();
  auto* runner = w.FindObjectOfType<game::Norrik>();
  eng::GameObject* land = gm ? gm->landContainer.get() : nullptr;
  if (!land || !runner) return false;
  game::GameManager::shared(w).speed = 0.0f;  // the track holds still
  ClearObstacles(w, land->transform);
  const float z = runner->transform().position().z + kAhead;
  eng::Transform* piece = nullptr;
  for (eng::Transform* p : land->transform.children())
    if (!piece || std::abs(p->position().z - z) < std::abs(piece->position().z - z)) piece = p;
  eng::PrefabPtr prefab;
  for (const eng::PrefabPtr& p : gm->extraObstacle)
    if (p && p->name == shot.obstacle) prefab = p;
  if (std::string(shot.obstacle) == "Barrier" && !gm->extraObstacle.empty()) prefab = gm->extraObstacle[0];
  if (!piece || !prefab) return false;
  eng::GameObject* o = w.Instantiate(prefab, piece);
  const glm::vec3 local = glm::inverse(piece->LocalToWorld()) * glm::vec4(0.0f, 0.0f, z, 1.0f);
  o->transform.localPosition = {0.0f, std::string(shot.obstacle) == "Barrier" ? 1.25f : 0.0f, local.z};
  if (std::string(shot.obstacle) == "Barrier") o->transform.localScale = {1.0f, 1.5f, 1.0f};
  for (int i = 0; i < kSettleFrames; ++i) session.StepFixed();
  app::Options o2;
  o2.headless = true;
  o2.seconds = 0.0;
  o2.width = 390;
  o2.height = 844;
  o2.screenshot = (out / shot.file).string();
  return app::RunHeadless(session, o2) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  int failures = 0;
  for (const Shot& s : kShots)
    if (!Photograph(s, out)) {
      std::fprintf(stderr, "obstacle_pictures: could not photograph %s\n", s.obstacle);
      ++failures;
    }
  return failures ? 1 : 0;
}
