// New pieces are laid where the curve of the world hides them: nothing appears in one frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/Autoplay.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderFrame.h"
#include "game/run/GameManager.h"
#include "game/runner/Norrik.h"
#include "tests/support/GameFixture.h"

namespace {

class LayingLine : public GameFixture {
 protected:
  static constexpr float kHidden = 0.95f;  // a fog share at which nothing shows against the sky
  static constexpr float kTrackHalfWidth = 3.0f;
  // Height on screen, as the tangent of the angle above the view's axis, of a world point as the
  // curved-world vertex stage draws it; false behind the camera.
  static bool ScreenHeight(const eng::RenderFrame& f, glm::vec3 world, float& out) {
    glm::vec4 v = f.camera.view * glm::vec4(world, 1.0f);
    // Hidden in the haze, as the renderer's fog draws it in the sky's colour.
    const float fog = (glm::length(glm::vec3(v)) - f.light.fogStart) / (f.light.fogEnd - f.light.fogStart);
    if (fog >= kHidden) return false;
    const float depth = -v.z;
    if (depth <= 0.5f) return false;
    v.y += f.curve.bendY * depth * depth;
    out = v.y / depth;
    return true;
  }
  // The hill's crest: the highest the track's centre line reaches on screen.
  static float Crest(const eng::RenderFrame& f, float groundY, float cameraZ) {
    float crest = -1e9f, h = 0.0f;
    for (float z = cameraZ + 2.0f; z < cameraZ + 300.0f; z += 0.5f)
      if (ScreenHeight(f, {0.0f, groundY, z}, h)) crest = std::max(crest, h);
    return crest;
  }
};

TEST_F(LayingLine, EveryObjectOfANewPieceStartsBelowTheCrest) {
  auto* gm = Find<game::GameManager>("GameManager");
  auto* runner = Find<game::Norrik>("Norrik");
  eng::RenderFrame frame;
  int laid = 0, checked = 0;
  int spawned = game::GameManager::shared(world()).terrainsSpawnedNumber;
  app::Autoplay bot(*engine);  // plays on through deaths and new runs
  for (int f = 0; f < 60 * 120 && laid < 60; ++f) {
    bot.BeforeFrame(1.0f / 60.0f);
    Frames(1);
    gm = Find<game::GameManager>("GameManager");  // a new run reloads the scene
    runner = Find<game::Norrik>("Norrik");
    if (!gm || !runner || runner->dead) continue;
    if (game::GameManager::shared(world()).terrainsSpawnedNumber == spawned) continue;
    spawned = game::GameManager::shared(world()).terrainsSpawnedNumber;
    ++laid;
    engine->Gather(frame);
    ASSERT_TRUE(frame.curve.enabled);
    const eng::Transform* newest = gm->landContainer->transform.GetChild(0);
    const float groundY = runner->transform().parent()->position().y + 0.45f;
    const float crest = Crest(frame, groundY, frame.camera.position.z);
    for (eng::MeshRenderer* r : newest->gameObject()->GetComponentsInChildren<eng::MeshRenderer>()) {
      if (!r->mesh) continue;
      const glm::mat4 m = r->transform().LocalToWorld();
      const glm::vec3 lo = r->mesh->boundsMin, hi = r->mesh->boundsMax;
      for (int c = 0; c < 8; ++c) {
        const glm::vec3 corner(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z);
        const glm::vec3 p(m * glm::vec4(corner, 1.0f));
        // On the track's three columns and just beside them, where the crest is the track's own.
        if (std::abs(p.x) > kTrackHalfWidth) continue;
        ++checked;
        float h = 0.0f;
        if (!ScreenHeight(frame, p, h)) continue;
        EXPECT_LT(h, crest) << r->gameObject()->name << " of " << newest->gameObject()->name
                            << " shows above the crest when laid, " << glm::length(p - frame.camera.position)
                            << " from the camera";
      }
    }
  }
  EXPECT_GE(laid, 40);
  EXPECT_GT(checked, 500);
}

}  // namespace
