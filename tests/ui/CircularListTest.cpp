/*
 * Drives a looping list of five boxes over a bank of six entries and checks which entries they
 * show as it is stepped, dragged, shrunk and reopened. The fixture wires bank, list and boxes into
 * a bare engine; a test then moves the list or changes the bank's length and reads back the
 * centred entry, the box positions and what each box was last handed. The bank logs the selections
 * reported to it. The final test reads a fixed bank of numbers on its own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/RectTransform.h"
#include "game/items/BANK.h"
#include "game/ui/CircularList.h"
#include "game/ui/ListBank.h"
#include "game/ui/ListBox.h"
#include "tests/support/Steps.h"

namespace {

// A bank of `length` entries whose content is "e<i>" and index 100 + i.
class CountingBank : public game::ListBank {
 public:
  int length = 6;
  std::vector<std::string> selections;
  int GetListLength() override { return length; }
  std::string GetListContent(int i) override { return "e" + std::to_string(i); }
  int GetIndex(int i) override { return 100 + i; }
  void GetSelectedContentID(int id) override { selections.push_back(GetListContent(id)); }
};

// Position p is logged as 100 + p, so an index mixed up with a position shows: box 2 first logs
// 100, not 0.
class RecordingBox : public game::ListBox {
 public:
  std::vector<int> shown;  // bank indices, in the order handed over

 protected:
  void UpdateDisplayContent(game::ListBank& bank, int p) override { shown.push_back(bank.GetIndex(p)); }
};

class CircularListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefs = eng::MakeMemoryStore();
    engine = std::make_unique<eng::Engine>(1, prefs.get());
    eng::World& w = engine->world();
    w.BeginBuild();
    eng::GameObject* o = w.CreateObject("List");
    o->AddComponent<eng::RectTransform>()->size = {1080.0f, 300.0f};
    bank = o->AddComponent<CountingBank>();
    list = o->AddComponent<game::CircularList>();
    list->bank = bank;
    list->boxSpacing = 300.0f;
    for (int i = 0; i < 5; ++i) {
      eng::GameObject* b = w.CreateObject("Box" + std::to_string(i), &o->transform);
      b->AddComponent<eng::RectTransform>();
      boxes.push_back(b->AddComponent<RecordingBox>());
      list->boxes.push_back(boxes.back());
    }
    w.EndBuild();
    Frames(1);
  }
  void Frames(int n) { StepFrames(*engine, n); }
  // The log is never cleared, so a hidden box still answers with its last index; -1 means none was
  // ever handed over.
  int Shown(int box) const {
    return boxes[size_t(box)]->shown.empty() ? -1 : boxes[size_t(box)]->shown.back();
  }
  bool Visible(int box) const { return boxes[size_t(box)]->gameObject()->activeSelf(); }

  std::unique_ptr<eng::KeyValueStore> prefs;
  // Declared after the store it is given a pointer to: members go in reverse order, so the engine
  // is destroyed first.
  std::unique_ptr<eng::Engine> engine;
  CountingBank* bank = nullptr;
  game::CircularList* list = nullptr;
  std::vector<RecordingBox*> boxes;
};

TEST_F(CircularListTest, BoxesShowTheEntriesAroundTheCentreWrappingBothWays) {
  EXPECT_EQ(list->GetCenteredContentID(), 0);
  // Boxes 0..4 sit -2..+2 places from the centre: entries 4, 5, 0, 1, 2 of six.
  const int want[] = {104, 105, 100, 101, 102};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(Shown(k), want[k]) << "box " << k;
  EXPECT_FLOAT_EQ(boxes[0]->transform().localPosition.x, -600.0f);
  EXPECT_FLOAT_EQ(boxes[4]->transform().localPosition.x, 600.0f);
  EXPECT_EQ(bank->selections, std::vector<std::string>{"e0"});
}

TEST_F(CircularListTest, StepsSnapToWholeEntriesAndReportTheSelection) {
  // The scroll runs on below zero while the entry wraps: -1 in a bank of six is entry 5. Three
  // steps on from there, -1 + 3, give entry 2.
  list->Step(-1);
  Frames(60);
  EXPECT_EQ(list->GetCenteredContentID(), 5);
  EXPECT_FLOAT_EQ(list->scroll(), -1.0f);
  EXPECT_EQ(Shown(2), 105);
  EXPECT_EQ(bank->selections.back(), "e5");
  list->Step(3);
  Frames(60);
  EXPECT_EQ(list->GetCenteredContentID(), 2);
}

TEST_F(CircularListTest, ADragScrollsAndTheReleaseSnapsToTheNearestEntry) {
  eng::PointerEventData e;
  list->OnBeginDrag(e);
  e.delta = {-420.0f, 0.0f};  // 1.4 entries to the left: the entries on the right come in
  list->OnDrag(e);
  EXPECT_EQ(list->GetCenteredContentID(), 1);
  // At scroll 1.4 the nearest entry is 1, and its box lies (1 - 1.4) * 300 = -120 from the centre.
  EXPECT_NEAR(boxes[2]->transform().localPosition.x, -120.0f, 0.01f);
  list->OnEndDrag(e);
  Frames(60);
  EXPECT_FLOAT_EQ(list->scroll(), 1.0f);
  EXPECT_FLOAT_EQ(boxes[2]->transform().localPosition.x, 0.0f);
}

TEST_F(CircularListTest, TheCentreStaysWithinABankThatShrinks) {
  list->Step(5);
  Frames(60);
  ASSERT_EQ(list->GetCenteredContentID(), 5);
  // Centre 5 is now out of range; 2 is the last entry left, and 5 modulo 3 as well.
  bank->length = 3;  // a purchase took entries away
  Frames(1);
  EXPECT_EQ(list->GetCenteredContentID(), 2);
  EXPECT_EQ(Shown(2), 102);
  // With fewer entries than boxes the outer boxes hide instead of repeating: 0, +1, -1 remain.
  EXPECT_FALSE(Visible(0));
  EXPECT_TRUE(Visible(1));
  EXPECT_TRUE(Visible(2));
  EXPECT_TRUE(Visible(3));
  EXPECT_FALSE(Visible(4));
  bank->length = 0;
  Frames(1);
  EXPECT_EQ(list->GetCenteredContentID(), -1);
  for (int k = 0; k < 5; ++k) EXPECT_FALSE(Visible(k));
  bank->length = 1;
  Frames(1);
  EXPECT_EQ(list->GetCenteredContentID(), 0);
  EXPECT_TRUE(Visible(2));
  EXPECT_FALSE(Visible(3));
}

TEST_F(CircularListTest, ReopeningStartsAtTheFirstEntry) {
  list->Step(2);
  Frames(60);
  list->gameObject()->SetActive(false);
  list->gameObject()->SetActive(true);
  // Read with no frame in between, so the return from entry 2 to 0 can't wait for the next step.
  EXPECT_EQ(list->GetCenteredContentID(), 0);
}

// Position i holds the number i + 1, so 9 is the last position and 10 lies just past the end.
TEST(BANK, HoldsTheNumbersOneToTen) {
  game::BANK bank;
  EXPECT_EQ(bank.GetListLength(), 10);
  EXPECT_EQ(bank.GetListContent(0), "1");
  EXPECT_EQ(bank.GetListContent(9), "10");
  EXPECT_EQ(bank.GetListContent(10), "");
  EXPECT_EQ(bank.GetIndex(3), -1);
}

}  // namespace
