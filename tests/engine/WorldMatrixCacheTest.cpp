// The world matrix a track piece keeps for its collectibles is always the one Transform::LocalToWorld
// gives, bit for bit, whatever moved in the chain since it was last asked; its inverse and rotation are
// always glm::inverse of that matrix and Transform::rotation.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/World.h"
#include "engine/core/WorldMatrixCache.h"

namespace {

// Compares bytes because == on floats would accept -0 for +0, and the moves below include exactly
// that change.
bool SameBits(const glm::mat4& a, const glm::mat4& b) {
  return std::memcmp(&a, &b, sizeof(glm::mat4)) == 0;
}

// One named change to the hierarchy. Each apply gets all three objects, whichever it uses, so the
// moves fit in one table.
struct Move {
  const char* name;
  std::function<void(eng::GameObject& root, eng::GameObject& piece, eng::GameObject& spare)> apply;
};

// The moves build on one another and share one cache, so at each row after the first the cache
// still holds the answer from the row before. Reordering rows changes the chain that later ones
// act on.
TEST(WorldMatrixCacheTest, FollowsEveryChangeAlongTheChain) {
  const Move moves[] = {
      {"nothing", [](auto&, auto&, auto&) {}},
      {"piece steps along z",
       [](auto&, auto& p, auto&) {
         // Takes z from 40 to about 39.63. Other rows write localPosition directly, so changes
         // made through a method and through the field are both covered.
         p.transform.Translate({0.0f, 0.0f, -0.37f});
       }},
      {"piece steps again", [](auto&, auto& p, auto&) { p.transform.localPosition.z -= 0.37f; }},
      {"root moves", [](auto& r, auto&, auto&) { r.transform.localPosition.x += 2.5f; }},
      {"piece and root move together",
       [](auto& r, auto& p, auto&) {
         // Two links change before the cache is asked again, so noticing only one of them would
         // give a wrong matrix.
         p.transform.localPosition.z -= 0.5f;
         r.transform.localPosition.y += 1.25f;
       }},
      {"piece turns under the moved root",
       [](auto&, auto& p, auto&) {
         // By now the root stands at (2.5, 1.25, 0), so the turn is combined with a parent that is
         // not at the origin.
         p.transform.SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
       }},
      {"root turns",
       [](auto& r, auto&, auto&) {
         r.transform.SetLocalEulerAngles({0.0f, 30.0f, 5.0f});
       }},
      {"root grows",
       [](auto& r, auto&, auto&) {
         // Unequal scale on the root, above a piece already turned by 90 degrees, means the world
         // matrix is no longer just a rotation and an offset.
         r.transform.localScale = {1.0f, 2.0f, 0.5f};
       }},
      {"piece z becomes -0", [](auto&, auto& p, auto&) { p.transform.localPosition.z = -0.0f; }},
      {"piece z becomes +0", [](auto&, auto& p, auto&) { p.transform.localPosition.z = 0.0f; }},
      {"piece moves to another parent",
       [](auto&, auto& p, auto& s) { p.transform.SetParent(&s.transform, false); }},
      {"piece to the top level", [](auto&, auto& p, auto&) { p.transform.SetParent(nullptr, false); }},
      {"piece back under the root",
       [](auto& r, auto& p, auto&) { p.transform.SetParent(&r.transform, false); }},
      {"root goes under the spare",
       [](auto& r, auto&, auto& s) { r.transform.SetParent(&s.transform, false); }},
      {"piece steps under the spare's root",
       [](auto&, auto& p, auto&) { p.transform.localPosition.z -= 0.25f; }},
      {"spare moves while the piece steps",
       [](auto&, auto& p, auto& s) {
         // The spare is two levels above the piece here, through the root, so a change beyond the
         // direct parent has to be noticed along with the piece's own.
         s.transform.localPosition.x += 1.0f;
         p.transform.localPosition.z -= 0.25f;
       }},
  };
  eng::World w;
  eng::GameObject* root = w.CreateObject("LandContainer");
  eng::GameObject* spare = w.CreateObject("Spare");
  // The offset sets this parent apart from the top level. With the spare at the origin, moving the
  // piece from it to no parent would leave the matrix the same and hide a missed change.
  spare->transform.localPosition = {0.0f, 1.0f, 3.0f};
  eng::GameObject* piece = w.CreateObject("Land", &root->transform);
  piece->transform.localPosition = {0.0f, 0.0f, 40.0f};
  eng::WorldMatrixCache cache;
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    m.apply(*root, *piece, *spare);
    EXPECT_TRUE(SameBits(cache.Get(piece->transform), piece->transform.LocalToWorld()));
    // Nothing moved since the line before, so this checks the answer given when the chain is
    // unchanged.
    EXPECT_TRUE(SameBits(cache.Get(piece->transform), piece->transform.LocalToWorld()));  // asked again
    // Asked after Get on the same cache, so the inverse and rotation must belong to the current
    // matrix and not to an earlier row.
    const eng::WorldMatrixCache::Kept kept = cache.All(piece->transform);
    EXPECT_TRUE(SameBits(kept.matrix, piece->transform.LocalToWorld()));
    EXPECT_TRUE(SameBits(kept.inverse, glm::inverse(piece->transform.LocalToWorld())));
    const glm::quat r = piece->transform.rotation();
    EXPECT_EQ(std::memcmp(&kept.rotation, &r, sizeof r), 0);
  }
}

TEST(WorldMatrixCacheTest, ChainsDeeperThanItKeepsAreWorkedOutEachTime) {
  eng::World w;
  eng::GameObject* top = w.CreateObject("0");
  eng::GameObject* node = top;
  // Adds 11 nodes below the top, each one unit along z from its parent, for a chain of 12
  // transforms.
  for (int i = 1; i < 12; ++i) {
    node = w.CreateObject(std::to_string(i), &node->transform);
    node->transform.localPosition = {0.0f, 0.0f, 1.0f};
  }
  eng::WorldMatrixCache cache;
  EXPECT_TRUE(SameBits(cache.Get(node->transform), node->transform.LocalToWorld()));
  // Moves the far end of the chain, 11 levels above the node asked about. A cache that compared
  // only the nearest links would return the old matrix.
  top->transform.localPosition.z = 5.0f;
  // All comes before Get this time, so the inverse has to be right without an earlier Get since
  // the move.
  EXPECT_TRUE(SameBits(cache.All(node->transform).inverse, glm::inverse(node->transform.LocalToWorld())));
  EXPECT_TRUE(SameBits(cache.Get(node->transform), node->transform.LocalToWorld()));
}

}  // namespace
