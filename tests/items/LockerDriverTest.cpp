/*
 * Drives the locker with script text and checks the JSON that comes back. The session first runs
 * to the Game scene, then the driver taps buttons by name. Each dump adds a line to the output
 * stream, so the test can compare the state with the panel open to the state after BACK.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameSession.h"
#include "app/ScriptDriver.h"

namespace {

// The locker through the scripted driver: the buttons by name and the snapshot's section.
TEST(LockerDriver, TabsItemsAndTheStoredOutfitInTheSnapshot) {
  app::GameSession::Config c;
  c.echoLog = false;
  app::GameSession session(c);
  session.StepUntilScene("Game", 11.0f);  // past the loading scene
  std::ostringstream out, err;
  app::ScriptDriver driver(session, out, err);
  // The setpref has to come before the tap on tab 3: it makes BlueHair owned, which puts it in the
  // row as LockerItem1.
  std::istringstream script(
      "setpref BlueHair int 1\n"
      "tap LockerButton\n"
      "tap LockerTab3\n"
      "dump\n"
      "tap LockerItem1\n"
      "tap LockerBackButton\n"
      "dump\n");
  ASSERT_EQ(driver.Run(script, "test"), 0) << err.str();
  std::istringstream lines(out.str());
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  const auto open = nlohmann::json::parse(first), closed = nlohmann::json::parse(second);
  EXPECT_EQ(open["panel"], "locker");
  EXPECT_EQ(open["locker"]["selectedCategory"], 3);
  EXPECT_EQ(open["locker"]["model"], "runner");
  EXPECT_EQ(open["locker"]["items"], nlohmann::json::array({"BrownHair", "BlueHair"}));
  EXPECT_EQ(closed["panel"], "menu");
  EXPECT_EQ(closed["locker"]["configuration"]["bodyMaterials"][0], "HairBlue");  // hair is the first part
  EXPECT_EQ(closed["locker"]["configuration"]["carMaterial"], "NorrikCarDefault");
}

}  // namespace
