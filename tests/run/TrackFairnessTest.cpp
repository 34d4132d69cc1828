// Every piece the real catalogue lays leaves the runner on foot a way through, and every bridge head's
// plank can be reached and walked. Checked on the colliders themselves, over many pieces and seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "tests/run/TrackFixture.h"

namespace {

// The runner on foot, from the runner's scene values: 0.6 wide, 1.7 tall standing, 0.8 sliding; its
// jump stays above 0.8 for about 0.7 s (12 units of track at the base speed).
constexpr float kGround = 0.45f;  // world y of every walkable top
constexpr float kHalfWidth = 0.3f;
constexpr float kStandingHeight = 1.7f;
constexpr float kJumpClearance = 0.8f;
constexpr float kSlideClearance = 1.0f;
constexpr float kLongestJump = 4.0f;  // along z, well inside the time spent above the clearance
constexpr float kColumns[3] = {-1.2f, 0.0f, 1.2f};
// Reaching a plank from the far column: two changes at the slowest form's pace, at the fastest speed.
constexpr float kTwoColumnChanges = 2.0f * 0.16f * 1.3f * 0.6f * 48.0f;

struct Box {
  glm::vec3 min, max;
  std::string name;
};

bool Overlaps(float a0, float a1, float b0, float b1) {
  return a0 < b1 - 1e-4f && b0 < a1 - 1e-4f;
}

// Solid, enabled colliders under `piece` in piece-local z (x and y stay world), split into walkable
// ground and the rest above the ground top.
void Colliders(const eng::GameObject* piece, std::vector<Box>& ground, std::vector<Box>& blockers) {
  const float z0 = piece->transform.position().z;
  for (eng::BoxCollider* b : piece->GetComponentsInChildren<eng::BoxCollider>()) {
    if (!b->enabled() || b->isTrigger) continue;
    Box box;
    b->WorldBounds(box.min, box.max);
    box.min.z -= z0;
    box.max.z -= z0;
    box.name = b->gameObject()->name;
    if (b->gameObject()->tag == "ground")
      ground.push_back(box);
    else if (box.max.y > kGround + 1e-3f)
      blockers.push_back(box);
  }
}

// Blockers whose z ranges overlap form one row the runner must get through at once.
std::vector<std::vector<Box>> Rows(std::vector<Box> blockers) {
  std::sort(blockers.begin(), blockers.end(), [](const Box& a, const Box& b) { return a.min.z < b.min.z; });
  std::vector<std::vector<Box>> rows;
  float end = -1e9f;
  for (const Box& b : blockers) {
    if (rows.empty() || b.min.z > end) rows.emplace_back();
    rows.back().push_back(b);
    end = rows.back().size() == 1 ? b.max.z : std::max(end, b.max.z);
  }
  return rows;
}

enum class Way { Blocked, Free, Jump, Slide };

Way WayThrough(const std::vector<Box>& row, float x) {
  bool jump = true, slide = true, any = false;
  float z0 = 1e9f, z1 = -1e9f;
  for (const Box& b : row) {
    if (!Overlaps(b.min.x, b.max.x, x - kHalfWidth, x + kHalfWidth)) continue;
    if (!Overlaps(b.min.y, b.max.y, kGround, kGround + kStandingHeight)) continue;
    any = true;
    jump = jump && b.max.y <= kGround + kJumpClearance + 1e-3f;
    slide = slide && b.min.y >= kGround + kSlideClearance - 1e-3f;
    z0 = std::min(z0, b.min.z);
    z1 = std::max(z1, b.max.z);
  }
  if (!any) return Way::Free;
  if (jump && z1 - z0 <= kLongestJump) return Way::Jump;
  return slide ? Way::Slide : Way::Blocked;
}

// Whether walkable ground at the ground height carries column x over local z [from, to].
bool Walkable(const std::vector<Box>& ground, float x, float from, float to) {
  std::vector<std::pair<float, float>> spans;
  for (const Box& g : ground)
    if (std::abs(g.max.y - kGround) < 1e-3f && g.min.x <= x - kHalfWidth + 1e-3f &&
        g.max.x >= x + kHalfWidth - 1e-3f)
      spans.emplace_back(g.min.z, g.max.z);
  std::sort(spans.begin(), spans.end());
  float reached = from;
  for (const auto& [a, b] : spans)
    if (a <= reached + 0.02f) reached = std::max(reached, b);
  return reached >= to - 0.02f;
}

class TrackFairness : public TrackFixture, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(TrackFairness, EveryPieceLeavesAWayThroughAndEveryPlankCanBeReached) {
  Boot(GetParam());
  Bind();
  StartTrack();
  int rows = 0, heads = 0, jumps = 0, slides = 0, full = 0;
  float lastRowEnd = -1e9f;  // local z of the previous piece's last row
  for (int n = 0; n < 2500; ++n) {
    eng::GameObject* piece = LayNext();
    const std::string& name = piece->name;
    std::vector<Box> ground, blockers;
    Colliders(piece, ground, blockers);

    if (Has(name, "Slim")) {
      ++heads;
      const float x = piece->transform.GetChild(2)->localPosition.x;
      EXPECT_FLOAT_EQ(piece->transform.GetChild(3)->localPosition.x, x);
      EXPECT_TRUE(std::any_of(std::begin(kColumns), std::end(kColumns),
                              [&](float c) { return std::abs(c - x) < 1e-4f; }))
          << "plank off the columns at " << x;
      EXPECT_TRUE(Walkable(ground, x, -10.0f, 10.0f)) << name << ": plank column " << x << " has a gap";
      for (const Box& b : blockers)
        EXPECT_FALSE(Overlaps(b.min.x, b.max.x, x - kHalfWidth, x + kHalfWidth)) << b.name << " on the plank";
      for (float c : kColumns)
        if (std::abs(c - x) > 1e-4f) {
          EXPECT_FALSE(Walkable(ground, c, -1.0f, 10.0f)) << "the river is dry at " << c;
        }
      // From the previous piece's last row to the plank's start there is time to change two columns.
      EXPECT_GE(20.0f - 1.0f - lastRowEnd, kTwoColumnChanges) << name;
      lastRowEnd = -1e9f;
      continue;
    }

    for (float c : kColumns) {
      EXPECT_TRUE(Walkable(ground, c, -10.0f, 10.0f)) << name << " column " << c;
    }
    lastRowEnd = -1e9f;
    for (const auto& row : Rows(blockers)) {
      ++rows;
      std::string what;
      bool passable = false;
      int blocked = 0;
      for (float c : kColumns) {
        const Way way = WayThrough(row, c);
        passable = passable || way != Way::Blocked;
        jumps += way == Way::Jump;
        slides += way == Way::Slide;
        blocked += way != Way::Free;
      }
      full += blocked == 3;
      for (const Box& b : row) what += b.name + " ";
      EXPECT_TRUE(passable) << name << " piece " << game::GameManager::shared(world()).terrainsSpawnedNumber
                            << ": " << what;
      for (const Box& b : row) lastRowEnd = std::max(lastRowEnd, b.max.z);
    }
  }
  EXPECT_GT(rows, 1500);
  EXPECT_GT(heads, 40);
  EXPECT_GT(jumps, 500);
  EXPECT_GT(slides, 100);
  EXPECT_GT(full, 20) << "rows across all three columns occur and are passed over or under";
}

INSTANTIATE_TEST_SUITE_P(Seeds, TrackFairness, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
