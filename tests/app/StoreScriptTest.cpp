/*
 * Picks a skin through the menu in one session, then starts a second session on the same data
 * folder and reads the material on the runner's shirt. The sessions share nothing but that folder
 * and the config, so the skin has to come back from what was stored.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameSession.h"
#include "app/ScriptDriver.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/ScriptRun.h"

namespace {

// A player's way through the skins page, then a relaunch on the same data folder.
TEST(StoreScript, WearASkinFromTheMenuAndFindItWornAfterARelaunch) {
  const std::string dir = ::testing::TempDir() + "norrik_store_script";
  // The folder name is fixed, so leftovers of an earlier run would otherwise become the starting
  // preferences.
  std::filesystem::remove_all(dir);
  app::GameSession::Config c;
  c.echoLog = false;
  c.dataDir = dir;
  {
    // The block destroys this session before the second one opens the same data folder.
    app::GameSession session(c);
    session.StepUntilScene("Game", 11.0f);  // past the loading scene
    const auto snaps =
        RunScript(session,
                  "tap StoreButton\nwait 0.5\ndump\n"
                  "tap SkinRightButton\ntap SkinSelectButton\ntap StoreCloseButton\nwait 0.2\ndump\n");
    ASSERT_EQ(snaps.size(), 2u);
    EXPECT_EQ(snaps[0]["panel"], "store");
    EXPECT_EQ(snaps[1]["panel"], "menu");
    EXPECT_EQ(snaps[1]["prefs"]["skin"], 1);
    EXPECT_EQ(snaps[1]["prefs"]["Red"], 1);
    EXPECT_EQ(snaps[1]["prefs"]["Blue"], 1);
  }
  app::GameSession again(c);
  again.StepUntilScene("Game", 11.0f);
  RunScript(again, "frames 1\n");
  eng::Transform* shirt = again.world().Find("Norrik")->transform.Find("t-shirt");
  ASSERT_NE(shirt, nullptr);
  EXPECT_EQ(shirt->gameObject()->GetComponent<eng::MeshRenderer>()->material->name, "SkinRedBody");
  std::filesystem::remove_all(dir);
}

}  // namespace
