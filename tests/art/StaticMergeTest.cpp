/*
 * Checks static merging by what ends up on screen. The tests build trees of one-triangle parts,
 * call art::MergeStaticParts, and compare the frame gathered from the engine with the one before.
 * DrawnTriangles turns a frame into sorted rows of world-space numbers, so the comparison does not
 * care how triangles are split among draw items or in which order they come. The second test
 * compares mesh pointers instead, to show that equal pieces end up with one merged mesh between
 * them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderFrame.h"
#include "engine/services/KeyValueStore.h"
#include "game/art/StaticMerge.h"

namespace {

// One triangle in the x/y plane, facing +z.
eng::MeshPtr Triangle(const char* name) {
  auto m = std::make_shared<eng::Mesh>();
  m->name = name;
  for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)}) {
    eng::Vertex v;
    v.position = p;
    v.normal = {0, 0, 1};
    m->vertices.push_back(v);
  }
  m->indices = {0, 1, 2};
  return m;
}

// Every drawn triangle in world space, as its three corners and its face's normal, sorted.
std::vector<std::vector<float>> DrawnTriangles(const eng::RenderFrame& f) {
  // A row is 15 floats: three corners in index order, the normal the winding gives, and the normal
  // used for light. Because the corners keep their order, a merge that swaps two indices changes
  // the row.
  std::vector<std::vector<float>> out;
  for (const eng::DrawItem& item : f.opaque)
    for (size_t t = 0; t + 2 < item.mesh->indices.size(); t += 3) {
      glm::vec3 p[3];
      for (int k = 0; k < 3; ++k)
        p[k] =
            glm::vec3(item.model * glm::vec4(item.mesh->vertices[item.mesh->indices[t + k]].position, 1.0f));
      // A mirrored part shows here: with scale x = -1 the edges become (-1,0,0) and (0,1,0), whose
      // cross product is -z, while the stored normal still maps to +z.
      const glm::vec3 n = glm::normalize(glm::cross(p[1] - p[0], p[2] - p[0]));  // from the winding
      // The inverse transpose keeps a normal square to its face under uneven scale, such as the
      // {1, 2, 1} of "Post". One corner is enough, since Triangle gives all three the same normal.
      const glm::vec3 given = glm::normalize(glm::inverseTranspose(glm::mat3(item.model)) *
                                             item.mesh->vertices[item.mesh->indices[t]].normal);  // as lit
      std::vector<float> row;
      // Rounded to thousandths because merging multiplies the same matrices by another route, and
      // the rows are later compared with plain equality.
      for (const glm::vec3& c : {p[0], p[1], p[2], n, given})
        for (int k = 0; k < 3; ++k) row.push_back(std::round(c[k] * 1000.0f) / 1000.0f);
      out.push_back(row);
    }
  std::sort(out.begin(), out.end());
  return out;
}

class StaticMergeTest : public ::testing::Test {
 protected:
  eng::GameObject* Part(const char* name, eng::Transform* parent, const eng::MaterialPtr& material,
                        glm::vec3 position, glm::vec3 euler, glm::vec3 scale) {
    eng::GameObject* o = world().CreateObject(name, parent);
    o->transform.localPosition = position;
    o->transform.SetLocalEulerAngles(euler);
    o->transform.localScale = scale;
    auto* r = o->AddComponent<eng::MeshRenderer>();
    r->mesh = Triangle(name);
    r->material = material;
    return o;
  }
  eng::World& world() { return engine.world(); }
  eng::RenderFrame Gather() {
    eng::RenderFrame f;
    engine.Gather(f);
    return f;
  }
  void SetUp() override {
    eng::GameObject* cam = world().CreateObject("Camera");
    cam->AddComponent<eng::Camera>();
  }

  // Declared before the engine, which gets a bare pointer to it: members are destroyed in reverse
  // order, so the store outlives the engine.
  std::unique_ptr<eng::KeyValueStore> store = eng::MakeMemoryStore();
  eng::Engine engine{1, store.get()};
};

TEST_F(StaticMergeTest, PartsDrawAsOneMeshPerMaterialWhereTheyWere) {
  const auto paint = std::make_shared<eng::Material>(), wood = std::make_shared<eng::Material>();
  eng::GameObject* root = world().CreateObject("Piece");
  root->transform.localPosition = {3, 1, 40};
  root->transform.SetLocalEulerAngles({0, 30, 0});
  eng::GameObject* ground = Part("Ground", &root->transform, paint, {0, -1, 0}, {0, 0, 0}, {2, 1, 1});
  // Nested, turned and mirrored (a negative scale): drawn with the same winding as before.
  Part("Bush", &ground->transform, paint, {1, 0, 2}, {10, 45, 0}, {-1, 1, 1});
  eng::GameObject* fence = Part("Fence", &root->transform, wood, {0, 0, 5}, {0, 0, 90}, {1, 1, 1});
  Part("Post", &fence->transform, wood, {0, 1, 0}, {0, 0, 0}, {1, 2, 1});
  Part("Lone", &root->transform, std::make_shared<eng::Material>(), {0, 0, -5}, {0, 0, 0}, {1, 1, 1});
  engine.Step(0.0f);
  const auto before = DrawnTriangles(Gather());
  // Five parts, one draw each, so the drop to three below can only come from the merge.
  ASSERT_EQ(Gather().opaque.size(), 5u);

  // The list names just the root's direct children; child 2 is "Lone", the third one created under
  // it. "Bush" and "Post" must be reached through their parents.
  art::MergeStaticParts(*root, {ground, fence, root->transform.GetChild(2)->gameObject()});
  const eng::RenderFrame after = Gather();
  EXPECT_EQ(after.opaque.size(), 3u) << "paint, wood and the lone part";
  EXPECT_EQ(DrawnTriangles(after), before);
  std::vector<eng::MeshRenderer*> onRoot;
  root->GetComponents(onRoot);
  EXPECT_EQ(onRoot.size(), 2u) << "a material held by one part alone keeps its own renderer";
  EXPECT_EQ(root->transform.childCount(), 3) << "the parts' objects stay in their places";

  // The root still moves and hides them all.
  root->transform.localPosition.z += 10.0f;
  const eng::RenderFrame moved = Gather();
  // The loop below pairs items by index, so it needs equal counts.
  ASSERT_EQ(moved.opaque.size(), after.opaque.size());
  // Column 3 of the model matrix is the translation. The root has no parent, so 10 on its local z
  // is 10 in the world, whatever its own 30 degree turn.
  for (size_t i = 0; i < moved.opaque.size(); ++i)
    EXPECT_FLOAT_EQ(moved.opaque[i].model[3].z - after.opaque[i].model[3].z, 10.0f)
        << moved.opaque[i].mesh->name;
  root->SetActive(false);
  EXPECT_TRUE(Gather().opaque.empty());
}

TEST_F(StaticMergeTest, PiecesBuiltFromTheSameArtShareTheirMergedMesh) {
  const auto paint = std::make_shared<eng::Material>();
  std::vector<eng::MeshPtr> merged;
  const eng::MeshPtr shared = Triangle("Shared");
  for (int i = 0; i < 3; ++i) {
    eng::GameObject* root = world().CreateObject("Piece");
    root->transform.localPosition = {0, 0, 20.0f * float(i)};  // where it was built does not matter
    std::vector<eng::GameObject*> parts;
    for (float x : {0.0f, 2.0f, i == 2 ? 5.0f : 4.0f}) {
      eng::GameObject* p = Part("P", &root->transform, paint, {x, 0, 0}, {0, 0, 0}, {1, 1, 1});
      // Replaces the mesh Part made for this object alone; the pieces must hold the very same
      // source mesh to count as the same art.
      p->GetComponent<eng::MeshRenderer>()->mesh = shared;
      parts.push_back(p);
    }
    art::MergeStaticParts(*root, parts);
    std::vector<eng::MeshRenderer*> rs;
    root->GetComponents(rs);
    ASSERT_EQ(rs.size(), 1u);
    merged.push_back(rs[0]->mesh);
  }
  EXPECT_EQ(merged[0], merged[1]);
  EXPECT_NE(merged[0], merged[2]) << "a part placed elsewhere makes another mesh";
  // Three parts of three vertices each: merging joins the vertex lists and does not weld or drop
  // any.
  EXPECT_EQ(merged[2]->vertices.size(), 9u);
}

}  // namespace
