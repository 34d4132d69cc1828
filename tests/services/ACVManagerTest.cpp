/*
 * Boots the game on fake services that record each report and screen, then drives ACVManager and
 * compares what it sent with what it marked in the preferences. A report goes out at once, but its
 * answer arrives in a later frame, so tests run Frames before they look at marks, popups or
 * anything that waits for a sign-in. Reported() empties the record as it reads, while Marked()
 * leaves the preferences alone.
 */
#include "game/services/ACVManager.h"

#include <gtest/gtest.h>

#include <set>

#include "game/runner/Norrik.h"
#include "game/services/ServiceIds.h"
#include "game/ui/PopupManager.h"
#include "tests/support/GameFixture.h"

namespace {

using game::ACVManager;

class AchievementsTest : public ServicesGameFixture {
 protected:
  // The manager is made by the running game, so it can be looked up after Boot and a few frames.
  // Reports sent during the start are cleared so that they do not count in a test.
  void SetUp() override {
    ServicesGameFixture::SetUp();
    Boot();
    Frames(2);
    acv = Find<ACVManager>("ACVManager");
    ASSERT_NE(acv, nullptr);
    services->progressReports.clear();
    services->signedIn = false;  // the runner's start signed in; each test sets its own state
  }
  // Indices of the milestones reported since the last call.
  std::vector<int> Reported() {
    std::vector<int> out;
    for (const auto& [id, percent] : services->progressReports) {
      EXPECT_EQ(percent, 100.0);
      // Turns an id back into its milestone's index through the first id of each pair. A report
      // with an unknown id adds nothing to the list.
      for (int i = 0; i < ACVManager::MilestoneCount; ++i)
        if (acv->AchievementIds(ACVManager::Thresholds[size_t(i)])[0] == id) out.push_back(i);
    }
    // Without this, the next call would return these reports again and the tests for repeated
    // reporting would fail.
    services->progressReports.clear();
    return out;
  }
  // Goes through the milestones in order, so the result is ascending and can be compared directly
  // with a list of indices.
  std::vector<int> Marked() {
    std::vector<int> out;
    for (int i = 0; i < ACVManager::MilestoneCount; ++i)
      if (prefs->HasKey(ACVManager::MarkKey(i))) out.push_back(i);
    return out;
  }
  ACVManager* acv = nullptr;
};

TEST_F(AchievementsTest, EveryMilestoneHasItsOwnIdsFromTheSettings) {
  std::set<std::string> android, ios;
  for (int t : ACVManager::Thresholds) {
    const auto ids = acv->AchievementIds(t);
    EXPECT_FALSE(ids[0].empty()) << t;
    // rfind with position 0 can match at the very start alone, so this tests for a prefix.
    EXPECT_EQ(ids[1].rfind("com.Quillmarsh.Pebblewick.", 0), 0u) << ids[1];
    android.insert(ids[0]);
    ios.insert(ids[1]);
  }
  // A set drops duplicates, so a size of 27 shows that no two thresholds share an id on either
  // platform.
  EXPECT_EQ(android.size(), 27u);
  EXPECT_EQ(ios.size(), 27u);
  EXPECT_EQ(acv->leaderboardId().rfind("com.Quillmarsh.Pebblewick.", 0), 0u);
}

TEST_F(AchievementsTest, MilestonesPassedOnlyByMoreFollowersThanTheThreshold) {
  struct Case {
    int followers;
    int reported;  // milestones 0 .. reported-1
  };
  // A threshold has to be exceeded, not just reached: 100 followers pass nothing and 101 pass the
  // first milestone, while 500 give four and 501 five. The last pair does the same at the top, and
  // a negative count passes none.
  const Case cases[] = {{-5, 0},  {0, 0},   {100, 0},       {101, 1},
                        {500, 4}, {501, 5}, {10000000, 26}, {10000001, 27}};
  services->signedIn = true;
  for (const Case& c : cases) {
    // Marks left by the row before would keep its milestones from being reported again.
    for (int i = 0; i < ACVManager::MilestoneCount; ++i) prefs->DeleteKey(ACVManager::MarkKey(i));
    acv->ReportSubsribers(c.followers);
    Frames(1);  // the answers
    std::vector<int> expected;
    for (int i = 0; i < c.reported; ++i) expected.push_back(i);
    EXPECT_EQ(Reported(), expected) << c.followers << " followers";
    EXPECT_EQ(Marked(), expected) << c.followers << " followers";
  }
  EXPECT_TRUE(world().log.Contains("Reporting the subscribers"));
}

TEST_F(AchievementsTest, MarkedMilestonesAreNotReportedAgain) {
  services->signedIn = true;
  // The keys are spelled out instead of taken from MarkKey, which pins the names under which marks
  // are stored. 350 followers pass milestones 0 to 2, and with two of them marked just 2 is left.
  prefs->SetInt("acv0", 1);
  prefs->SetInt("acv1", 1);
  acv->ReportSubsribers(350);
  // Read before any frame has run: the report is already out, while its mark is checked after the
  // frame that brings the answer.
  EXPECT_EQ(Reported(), std::vector<int>{2});
  Frames(1);
  EXPECT_EQ(Marked(), (std::vector<int>{0, 1, 2}));
}

// A milestone is marked only once its report succeeded: signed out, or signed in with the services failing
// (a cloud folder that cannot be written), it is reported again at the next call until it goes through.
TEST_F(AchievementsTest, AMilestoneIsMarkedOnlyWhenItsReportSucceeds) {
  struct Case {
    const char* name;
    bool signedIn, reportsFail;
  };
  for (const Case& c : {Case{"signed out", false, false}, Case{"signed in, the report fails", true, true}}) {
    for (int i = 0; i < ACVManager::MilestoneCount; ++i) prefs->DeleteKey(ACVManager::MarkKey(i));
    services->signedIn = c.signedIn;
    services->reportsFail = c.reportsFail;
    // 250 followers pass milestones 0 and 1. Both are sent even when signed out, but neither may
    // be marked, as the answer is a failure.
    acv->ReportSubsribers(250);
    Frames(1);
    EXPECT_EQ(Reported(), (std::vector<int>{0, 1})) << c.name;
    EXPECT_TRUE(Marked().empty()) << c.name;
    services->signedIn = true;
    services->reportsFail = false;
    acv->ReportSubsribers(250);  // the next chance: after the next death
    Frames(1);
    EXPECT_EQ(Reported(), (std::vector<int>{0, 1})) << c.name;
    EXPECT_EQ(Marked(), (std::vector<int>{0, 1})) << c.name;
    // Both marks are set by now, so a third call with the same count must send nothing.
    acv->ReportSubsribers(250);
    EXPECT_TRUE(Reported().empty()) << c.name;
  }
}

TEST_F(AchievementsTest, ScreensSignInFirstAndAFailedSignInShowsTheServicePopup) {
  services->signInAnswer = FakeGameServices::SignInAnswer::Fail;
  // Neither call opens its screen while signed out. Each waits for a sign-in, and each failure
  // brings a popup of its own, hence two popups and no screens.
  acv->ShowMissions();
  acv->ShowLeaderboard();
  Frames(2);
  EXPECT_EQ(services->achievementScreens + services->leaderboardScreens, 0);
  const auto popups = game::PopupManager::OpenPopups(world());
  ASSERT_EQ(popups.size(), 2u);
  EXPECT_EQ(popups[0].title, "Oops..");
  EXPECT_EQ(popups[0].message, "Check internet or Play Games Account!");

  services->signInAnswer = FakeGameServices::SignInAnswer::Succeed;
  acv->ShowMissions();
  Frames(2);
  EXPECT_EQ(services->achievementScreens, 1);
  acv->ShowLeaderboard();  // signed in now: at once
  EXPECT_EQ(services->leaderboardScreens, 1);
}

TEST_F(AchievementsTest, MenuButtonsOpenTheScreens) {
  // Signed in beforehand, so a click opens its screen at once and no frames are needed.
  services->signedIn = true;
  ASSERT_TRUE(world().Find("MissionsButton")->GetComponent<eng::Button>()->Click());
  ASSERT_TRUE(world().Find("LeaderboardButton")->GetComponent<eng::Button>()->Click());
  EXPECT_EQ(services->achievementScreens, 1);
  EXPECT_EQ(services->leaderboardScreens, 1);
}

TEST_F(AchievementsTest, LeaderboardReportSignsInFirstWhenSignedOut) {
  acv->ReportScoreToLeaderboard(42);
  // Nothing may be sent before the sign-in is answered. The score is kept meanwhile and goes out
  // once, unchanged, after the frames below.
  EXPECT_TRUE(services->scoreReports.empty());
  Frames(2);
  ASSERT_EQ(services->scoreReports.size(), 1u);
  EXPECT_EQ(services->scoreReports[0], (std::pair<int64_t, std::string>{42, acv->leaderboardId()}));
}

// Comparing the pointer shows that the same object lived through the reload, and the count shows
// that loading the scene did not add a second one.
TEST_F(AchievementsTest, KeptAcrossReloadsAndMadeOnce) {
  world().scenes.LoadScene("Game");
  Frames(2);
  EXPECT_EQ(world().FindObjectsOfType<ACVManager>(true).size(), 1u);
  EXPECT_EQ(Find<ACVManager>("ACVManager"), acv);
}

TEST_F(AchievementsTest, PopupWordingFollowsThePlatform) {
  acv->ShowBadPopup();
  // The platform is a setting shared within the world. It is changed after the first popup is
  // shown, and the manager made next picks it up; its index 1 is also the place of the iOS id in
  // AchievementIds.
  ACVManager::shared(world()).onIPhone = true;
  auto* iphone = world().CreateObject("GameCenterACV")->AddComponent<ACVManager>();
  EXPECT_EQ(iphone->platformIndex(), 1);
  iphone->ShowBadPopup();
  const auto popups = game::PopupManager::OpenPopups(world());
  ASSERT_EQ(popups.size(), 2u);
  // The list has the newest popup first, so the one shown last, by the iPhone manager, is at index
  // 0.
  EXPECT_EQ(popups[0].message, "Check internet or Settings->Game Center!");
  EXPECT_EQ(popups[1].message, "Check internet or Play Games Account!");
}

}  // namespace
