#include <gtest/gtest.h>

#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "engine/services/KeyValueStore.h"
#include "game/runner/Norrik.h"

namespace {

game::Norrik* Runner(app::GameSession& s) {
  eng::GameObject* o = s.world().Find("Norrik");
  return o ? o->GetComponent<game::Norrik>() : nullptr;
}

void Play(app::GameSession& s, app::Autoplay& bot, float seconds) {
  for (int i = 0; i < int(seconds * 60); ++i) {
    bot.BeforeFrame();
    s.StepFixed();
  }
}

// The bot starts a run from the menu, survives, spends its heart after a crash and plays again after a
// game over, all through the buttons and keys a player has.
TEST(AutoplayTest, PlaysContinuesAndPlaysAgain) {
  app::GameSession::Config c;
  c.seed = 2;
  c.echoLog = false;
  app::GameSession session(c);
  ASSERT_TRUE(session.StepUntilScene("Game", 11.0f));
  app::Autoplay bot(session.engine());
  Play(session, bot, 20);
  game::Norrik* n = Runner(session);
  ASSERT_NE(n, nullptr);
  EXPECT_TRUE(n->runStarted);
  EXPECT_FALSE(n->dead) << "20 s into a run the bot should still be running";
  EXPECT_GT(n->runMetric, 200.0f);

  n->Die();  // a crash the bot did not cause
  Play(session, bot, 5);
  EXPECT_FALSE(Runner(session)->dead) << "the bot continues with its heart";
  EXPECT_EQ(session.prefs().GetInt("heart"), 0);

  Runner(session)->Die();
  Play(session, bot, 12);
  n = Runner(session);
  ASSERT_NE(n, nullptr);
  EXPECT_TRUE(n->runStarted && !n->dead) << "after the game over the bot plays again";
  const auto report = bot.Report();
  EXPECT_EQ(report["runs"], 2);
  EXPECT_EQ(report["deaths"], 2);
  EXPECT_EQ(report["heartsUsed"], 1);
  EXPECT_GT(report["gems"].get<int>() + report["coins"].get<int>(), 0);
}

}  // namespace

namespace {

// With the keys of the moves changed (the arrows bound to nothing, or to other moves), the bot presses the
// player's keys and plays as well.
TEST(AutoplayTest, PressesThePlayersKeysForEachMove) {
  app::GameSession::Config c;
  c.seed = 2;
  c.echoLog = false;
  app::GameSession session(c);
  session.prefs().SetString("keyLeft", "J");
  session.prefs().SetString("keyRight", "Up");
  session.prefs().SetString("keyJump", "K");
  session.prefs().SetString("keySlide", "Left");
  ASSERT_TRUE(session.StepUntilScene("Game", 11.0f));
  ASSERT_EQ(game::Access::MoveForKey(session.world(), "Left"), game::RunnerKey::Slide);
  app::Autoplay bot(session.engine());
  Play(session, bot, 20);
  game::Norrik* n = Runner(session);
  ASSERT_NE(n, nullptr);
  EXPECT_FALSE(n->dead) << "20 s into a run the bot should still be running";
  EXPECT_GT(n->runMetric, 200.0f);
}

}  // namespace
