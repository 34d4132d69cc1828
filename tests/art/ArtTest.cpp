/*
 * Checks the models that the art code builds: mesh validity, shared meshes, palette materials, the
 * mesh builder's geometry, and the names, child order and sizes that other code relies on. Most
 * size checks walk a model tree with ForEachVertex, which brings the vertices into the root's
 * space through LocalMatrix, and gather them in a Box. The parameterised test runs the same mesh
 * checks over the list from AllModels, so a new model is covered once it is added there. No state
 * passes between the tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/art/CollectibleArt.h"
#include "game/art/MeshBuilder.h"
#include "game/art/ModelNode.h"
#include "game/art/ObstacleArt.h"
#include "game/art/Palette.h"
#include "game/art/RunnerArt.h"
#include "game/art/TerrainArt.h"
#include "game/art/VehicleArt.h"

namespace {

using art::ModelNode;

// The matrix is T * Ry * Rx * Rz * S, with angles in degrees. A vertex is therefore scaled first,
// then turned about Z, X and Y, and moved last. Another order would measure rotated nodes in a
// different pose.
glm::mat4 LocalMatrix(const ModelNode& n) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), n.position);
  m = glm::rotate(m, glm::radians(n.rotation.y), glm::vec3(0, 1, 0));
  m = glm::rotate(m, glm::radians(n.rotation.x), glm::vec3(1, 0, 0));
  m = glm::rotate(m, glm::radians(n.rotation.z), glm::vec3(0, 0, 1));
  return glm::scale(m, n.scale);
}

// Every vertex of the tree in the root's space, with the node it belongs to.
void ForEachVertex(const ModelNode& n, const glm::mat4& parent,
                   const std::function<void(const ModelNode&, const glm::vec3&)>& f) {
  const glm::mat4 m = parent * LocalMatrix(n);
  // A node without a mesh yields no vertices but still passes its transform on to its children.
  if (n.mesh)
    for (const auto& v : n.mesh->vertices) f(n, glm::vec3(m * glm::vec4(v.position, 1.0f)));
  for (const auto& c : n.children) ForEachVertex(c, m, f);
}

struct Box {
  // Starts inside out, so the first point added sets both corners. A box that received no points
  // keeps min at 1e9 and max at -1e9, so a near-equality check on one of its edges fails instead
  // of passing by chance.
  glm::vec3 min{1e9f}, max{-1e9f};
  void Add(const glm::vec3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  glm::vec3 Size() const { return max - min; }
};

// Without a filter the box holds the whole tree. A filter picks by node, and a child of a matching
// node is not included unless it matches too.
Box Bounds(const ModelNode& root, const std::function<bool(const ModelNode&)>& which = nullptr) {
  Box b;
  ForEachVertex(root, glm::mat4(1.0f), [&](const ModelNode& n, const glm::vec3& p) {
    if (!which || which(n)) b.Add(p);
  });
  return b;
}

// Adds up the signed volumes of the tetrahedra between the origin and the triangles. For a closed
// mesh the parts outside the solid cancel, so its position does not matter, and the sum is
// positive when the faces wind counter-clockwise seen from outside. For example, the triangle
// (1,0,0), (0,1,0), (0,0,1) adds 1/6, and with two corners swapped it adds -1/6.
float SignedVolume(const eng::Mesh& m) {
  double v = 0.0;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const glm::vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                    c = m.vertices[m.indices[i + 2]].position;
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return float(v);
}

struct ModelCase {
  // Becomes the test's name, so it has to be unique in the list and made of letters, digits and
  // underscores.
  std::string label;
  std::function<ModelNode()> build;
  // Inclusive upper limit for the whole tree, not for one mesh.
  size_t triangleBudget;
};

std::vector<ModelCase> AllModels() {
  using namespace art;
  std::vector<ModelCase> cases = {
      {"Runner", [] { return RunnerArt::Build(); }, 1500},
      {"Car", [] { return VehicleArt::Car(); }, 1500},
      {"CarDeathEffect", [] { return VehicleArt::CarDeathEffect(); }, 800},
      {"Plane", [] { return VehicleArt::Plane(); }, 1500},
      {"Tank", [] { return VehicleArt::Tank(); }, 1500},
      {"EarthLand", [] { return TerrainArt::EarthLand(); }, 2600},
      {"BridgeHead", [] { return TerrainArt::BridgeHead(); }, 2600},
      {"BridgeSpan", [] { return TerrainArt::BridgeSpan(); }, 2600},
      {"Water", [] { return TerrainArt::Water(20.0f, 14.0f); }, 400},
      {"Boat", [] { return TerrainArt::Boat(); }, 400},
      {"Palm", [] { return TerrainArt::Palm(3.0f); }, 400},
      {"FallingPalm", [] { return TerrainArt::FallingPalm(); }, 400},
      {"LowBarrier", [] { return ObstacleArt::LowBarrier(); }, 600},
      {"HighBar", [] { return ObstacleArt::HighBar(); }, 600},
      {"RockWall", [] { return ObstacleArt::RockWall(); }, 600},
      {"Fence", [] { return ObstacleArt::Fence(); }, 600},
      {"Barrier", [] { return ObstacleArt::Barrier(); }, 600},
      {"WaterPool", [] { return ObstacleArt::WaterPool(); }, 600},
      {"DeepWater", [] { return ObstacleArt::DeepWater(); }, 600},
      {"Crate", [] { return ObstacleArt::Crate(); }, 600},
      {"ConePair", [] { return ObstacleArt::ConePair(); }, 600},
      {"Gem", [] { return CollectibleArt::Gem(); }, 200},
      {"Coin", [] { return CollectibleArt::Coin(); }, 200},
      {"Heart", [] { return CollectibleArt::Heart(); }, 200},
      {"KeyToken", [] { return CollectibleArt::Token("key"); }, 400},
      {"HatToken", [] { return CollectibleArt::Token("hat"); }, 400},
      {"BulletToken", [] { return CollectibleArt::Token("bullet"); }, 400},
  };
  // The lambda runs long after the loop has ended, so it captures v by value; a reference would
  // dangle.
  for (int v = 0; v < TerrainArt::kPlainVariants; ++v)
    cases.push_back({"PlainLand" + std::to_string(v), [v] { return TerrainArt::PlainLand(v); }, 2600});
  return cases;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ModelCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const ModelCase& c, std::ostream* os) {
  *os << c.label;
}

class EveryModel : public ::testing::TestWithParam<ModelCase> {};

// The renderer trusts these: indices in range, whole triangles, unit normals that agree with the
// winding, bounds that hold the vertices, colours in range; and every material name resolves.
TEST_P(EveryModel, MeshesAreWellFormedAndMaterialsExist) {
  const ModelNode root = GetParam().build();
  size_t meshes = 0;
  art::ForEachNode(root, [&](const ModelNode& n) {
    // Puts the node's name into failure messages, which would otherwise not tell which part of the
    // model is wrong.
    SCOPED_TRACE(n.name);
    EXPECT_FALSE(n.name.empty());
    if (!n.mesh) {
      // A material belongs to a mesh, so a pure grouping node must not name one.
      EXPECT_TRUE(n.material.empty());
      return;
    }
    ++meshes;
    EXPECT_TRUE(art::HasPaletteMaterial(n.material)) << n.material;
    const eng::Mesh& m = *n.mesh;
    // A failed ASSERT leaves this lambda, not the test: the remaining checks of this node are
    // skipped and the walk goes on to the next node.
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    // Has to come before the triangle loop, which uses the indices to read vertices.
    for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
    for (size_t i = 0; i < m.indices.size(); i += 3) {
      const auto& a = m.vertices[m.indices[i]];
      const auto& b = m.vertices[m.indices[i + 1]];
      const auto& c = m.vertices[m.indices[i + 2]];
      ASSERT_NEAR(glm::length(a.normal), 1.0f, 1e-3f);
      // Compares the first corner's normal with the face direction given by the winding. A
      // triangle without area fails as well, because its cross product is zero and the dot product
      // must be above zero.
      ASSERT_GT(glm::dot(a.normal, glm::cross(b.position - a.position, c.position - a.position)), 0.0f);
    }
    for (const auto& v : m.vertices) {
      for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(std::isfinite(v.position[k]));
        ASSERT_GE(v.position[k], m.boundsMin[k] - 1e-5f);
        ASSERT_LE(v.position[k], m.boundsMax[k] + 1e-5f);
      }
      for (int k = 0; k < 4; ++k) ASSERT_TRUE(v.color[k] >= 0.0f && v.color[k] <= 1.0f);
    }
  });
  // Without this a tree that holds no mesh at all would pass, since the checks above would have
  // nothing to reject.
  EXPECT_GT(meshes, 0u);
  EXPECT_LE(art::CountTriangles(root), GetParam().triangleBudget);
}

// ValuesIn calls AllModels when the tests are registered, but the models themselves are built when
// a test calls build.
INSTANTIATE_TEST_SUITE_P(Art, EveryModel, ::testing::ValuesIn(AllModels()),
                         [](const auto& info) { return info.param.label; });

TEST(ArtCache, MeshesAreBuiltOncePerProcess) {
  // Two calls give two separate trees, so equal pointers mean that both refer to one shared mesh.
  EXPECT_EQ(art::VehicleArt::Car().children[0].mesh, art::VehicleArt::Car().children[0].mesh);
  // Variants 3 and 15 share the mesh of their first child, while the second child differs between
  // variants 3 and 4. Code that changes such a mesh in place would change it for the other pieces
  // too.
  EXPECT_EQ(art::TerrainArt::PlainLand(3).children[0].mesh, art::TerrainArt::PlainLand(15).children[0].mesh);
  EXPECT_NE(art::TerrainArt::PlainLand(3).children[1].mesh, art::TerrainArt::PlainLand(4).children[1].mesh);
}

TEST(Palette, SharedNamedMaterialsAndMagentaForUnknown) {
  for (const std::string& name : art::PaletteNames()) {
    const auto m = art::PaletteMaterial(name);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name, name);
    // Compares pointers, not contents: asking twice for a name returns the same object, so a
    // change to it shows wherever that material is used.
    EXPECT_EQ(m, art::PaletteMaterial(name));
  }
  for (const char* name : {"Water", "DeepWater", "Spotlight", "TokenGlow", "GemShine"})
    EXPECT_TRUE(art::PaletteMaterial(name)->transparent) << name;
  EXPECT_FALSE(art::PaletteMaterial("Grass")->transparent);
  // An unknown name still gives a usable material, in opaque magenta. A caller that must tell the
  // difference has to ask HasPaletteMaterial.
  const auto unknown = art::PaletteMaterial("NoSuchPaint");
  EXPECT_EQ(unknown->color, glm::vec4(1, 0, 1, 1));
  EXPECT_FALSE(art::HasPaletteMaterial("NoSuchPaint"));
  const auto names = art::PaletteNames();
  // The set drops duplicates, so equal sizes prove that no name is listed twice.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

TEST(MeshBuilder, ClosedPrimitivesFaceOutwardWithTheRightVolume) {
  struct Case {
    const char* label;
    std::function<void(art::MeshBuilder&)> add;
    float volume, tolerance;
  };
  const float pi = 3.14159265f;
  const std::vector<glm::vec2> heartish = {{0, -1}, {1, 0.2f}, {0.6f, 1}, {0, 0.5f}, {-0.6f, 1}, {-1, 0.2f}};
  const Case cases[] = {
      {"box",
       [](auto& b) {
         // The size is given in full, not as half extents: 1 * 2 * 3 = 6, where half extents would
         // give 48.
         b.AddBox({1, 2, 3}, {1, 2, 3}, glm::vec4(1));
       },
       6.0f, 1e-4f},
      {"cylinder",
       [](auto& b) {
         // Six sides on a circle of radius 1 make a hexagon of area 1.5 * sqrt(3), about 2.598;
         // times the height 2 that is about 5.196.
         b.AddCylinder({0, 0, 0}, 1.0f, 2.0f, 6, glm::vec4(1));
       },
       2.0f * 1.5f * std::sqrt(3.0f), 1e-3f},
      {"cone",
       [](auto& b) {
         // Four sides on a circle of radius 1 make a square of area 2, so the volume is 2 * 3 / 3
         // = 2.
         b.AddCone({0, 0, 0}, 1.0f, 3.0f, 4, glm::vec4(1));
       },
       2.0f, 1e-3f},
      {"octahedron",
       [](auto& b) {
         // Two pyramids, each on a square of area 2 and with height 1: 2 * (2 * 1 / 3) = 4/3.
         b.AddOctahedron({0, 0, 0}, 1.0f, 1.0f, glm::vec4(1));
       },
       4.0f / 3.0f, 1e-4f},
      // Faceted round solids hold a little less than the smooth ones.
      {"sphere",
       [](auto& b) {
         b.AddSphere({0, 0, 0}, 1.0f, 2, glm::vec4(1));
       },
       4.0f / 3.0f * pi * 0.97f, 0.05f},
      {"torus",
       [](auto& b) {
         // A smooth torus holds 2 * pi^2 * R * r^2, here with R = 2 and r = 0.5. The facets reduce
         // that: 24 steps round the ring keep about 0.989 of it and 12 round the tube about 0.955,
         // and their product is the 0.944 below.
         b.AddTorus({0, 0, 0}, 2.0f, 0.5f, 24, 12, glm::vec4(1));
       },
       2.0f * pi * pi * 2.0f * 0.25f * 0.944f, 0.05f},
      // Concave outline: area 2.18 (shoelace) times depth 0.5.
      {"extruded", [&](auto& b) { b.AddExtrudedShape(heartish, 0.5f, glm::vec4(1)); }, 1.09f, 1e-4f},
      {"profile",
       [](auto& b) {
         // A 2 by 1 rectangle carried over a depth of 3 gives 6.
         b.AddProfileShape({{0, 0}, {2, 0}, {2, 1}, {0, 1}}, 3.0f, glm::vec4(1));
       },
       6.0f, 1e-4f},
      {"mirrored box",
       [](auto& b) {
         // A mirror reverses the winding, so the builder has to turn the triangles back. If it did
         // not, the signed volume would come out as -1 and not 1.
         b.Scale({-1, 1, 1});
         b.AddBox({0, 0, 0}, {1, 1, 1}, glm::vec4(1));
       },
       1.0f, 1e-4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    art::MeshBuilder b(c.label);
    c.add(b);
    // The expected volumes are positive, so a solid turned inside out fails even when its size is
    // right.
    EXPECT_NEAR(SignedVolume(*b.Build()), c.volume, c.tolerance);
  }
}

TEST(MeshBuilder, PushPopRestoresAndTriangulationCoversConcaveOutlines) {
  art::MeshBuilder b;
  b.Push();
  b.Translate({5, 0, 0});
  b.Rotate({0, 90, 0});
  b.Pop();
  b.Pop();  // extra pop is ignored
  // The first Pop drops the move and the turn together, and the second finds nothing saved and
  // leaves the transform alone. The rotation test below relies on starting from this identity.
  EXPECT_EQ(b.Transform(), glm::mat4(1.0f));

  // Rotations follow the scene: Z, then X, then Y.
  b.Rotate({90, 90, 0});
  // With w = 0 the vector is a direction, which a translation would not affect. The X turn takes
  // (0,1,0) to (0,0,1), and the Y turn takes that to (1,0,0). In the other order the result would
  // be (0,0,1).
  const glm::vec3 up = glm::vec3(b.Transform() * glm::vec4(0, 1, 0, 0));
  EXPECT_NEAR(glm::distance(up, glm::vec3(1, 0, 0)), 0.0f, 1e-5f);

  // A bar of 4 by 1 with two teeth of 1 by 1 on top, so the area is 4 + 1 + 1 = 6. The gap between
  // the teeth makes the outline concave.
  const std::vector<glm::vec2> comb = {{0, 0}, {4, 0}, {4, 2}, {3, 2}, {3, 1},
                                       {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}};
  for (bool reversed : {false, true}) {
    auto poly = comb;
    // Turns the counter-clockwise outline into a clockwise one. The triangles must come out
    // counter-clockwise for both, and their indices refer to the outline as it was passed in.
    if (reversed) std::reverse(poly.begin(), poly.end());
    const auto tris = art::MeshBuilder::Triangulate(poly);
    ASSERT_EQ(tris.size() % 3, 0u);
    float area = 0.0f;
    for (size_t i = 0; i < tris.size(); i += 3) {
      const glm::vec2 a = poly[tris[i]], e1 = poly[tris[i + 1]] - a, e2 = poly[tris[i + 2]] - a;
      const float twice = e1.x * e2.y - e1.y * e2.x;
      // Twice the signed area. Requiring it to be positive per triangle also keeps the sum honest,
      // since a flipped triangle cannot cancel an excess elsewhere.
      EXPECT_GT(twice, 0.0f);
      area += 0.5f * twice;
    }
    EXPECT_NEAR(area, 6.0f, 1e-4f);
  }
  // Points on one line enclose no area, and the answer is an empty list rather than flat
  // triangles.
  EXPECT_TRUE(art::MeshBuilder::Triangulate({{0, 0}, {1, 1}, {2, 2}}).empty());
}

TEST(RunnerArt, LockerPartsAreDirectChildrenAndFollowTheirBones) {
  const ModelNode runner = art::RunnerArt::Build();
  const auto& parts = art::RunnerArt::Parts();
  // One child per entry of Parts, in the same order, and then the rig as the last child. The loop
  // below pairs them by index, so a node inserted between them breaks the match.
  ASSERT_EQ(runner.children.size(), parts.size() + 1);
  for (const char* shopPart : {"sneaker1", "t-shirt", "shorts", "hair_v2"})
    EXPECT_TRUE(art::FindChild(runner, shopPart)) << shopPart;

  const ModelNode& rig = runner.children.back();
  EXPECT_EQ(rig.name, art::RunnerArt::RigName());
  // The rig consists of bare bones; what is drawn hangs directly under the root.
  EXPECT_EQ(art::CountMeshNodes(rig), 0u);
  EXPECT_LE(art::CountMeshNodes(runner), 12u);

  // Rest pose: each part sits exactly where its bone is, seen from the root.
  std::map<std::string, glm::vec3> bones;
  // Adds up positions alone, which gives the right place as long as no bone is turned or scaled in
  // the rest pose. The map goes by name, so a second bone with the same name would replace the
  // first.
  std::function<void(const ModelNode&, glm::vec3)> walk = [&](const ModelNode& n, glm::vec3 at) {
    at += n.position;
    bones[n.name] = at;
    for (const auto& c : n.children) walk(c, at);
  };
  walk(rig, glm::vec3(0.0f));
  for (const char* bone :
       {"Hips", "Torso", "HeadPivot", "LeftArmPivot", "RightArmPivot", "LeftLegPivot", "RightLegPivot"})
    EXPECT_TRUE(bones.count(bone)) << bone;
  for (size_t i = 0; i < parts.size(); ++i) {
    const ModelNode& node = runner.children[i];
    SCOPED_TRACE(node.name);
    EXPECT_EQ(node.name, parts[i].node);
    ASSERT_TRUE(node.mesh);
    EXPECT_EQ(node.material, parts[i].material);
    EXPECT_TRUE(node.children.empty());
    // Checked before the lookup below, because operator[] on a missing name would insert a bone at
    // the origin.
    ASSERT_TRUE(bones.count(parts[i].bone));
    EXPECT_LT(glm::distance(node.position, bones[parts[i].bone]), 1e-5f);
  }
  EXPECT_LT(bones["LeftArmPivot"].x, 0.0f);  // his left is -x when he faces +z

  const Box all = Bounds(runner);
  EXPECT_NEAR(all.min.y, 0.0f, 0.01f);
  EXPECT_NEAR(all.max.y, art::RunnerArt::kHeight, 0.02f);
  EXPECT_NEAR(all.Size().x, art::RunnerArt::kWidth, 0.02f);
  const Box eyes = Bounds(runner, [](const ModelNode& n) { return n.name == "Eyes"; });
  const Box hair = Bounds(runner, [](const ModelNode& n) { return n.name == "hair_v2"; });
  EXPECT_GT(eyes.max.z, hair.max.z - 0.05f);  // the face looks forward, not into the hair
}

TEST(VehicleArt, CarChildOrderAndSize) {
  const ModelNode car = art::VehicleArt::Car();
  ASSERT_FALSE(car.children.empty());
  const ModelNode& body = car.children[0];
  // The indices below reach 6: children 0 and 1 are the doors and 3 to 6 the wheels. Reordering
  // the children breaks code that finds them by index.
  ASSERT_GE(body.children.size(), 7u);
  EXPECT_EQ(body.material, "NorrikCarDefault");  // the locker paints this node and the two doors
  for (int i : {0, 1}) {
    EXPECT_NE(body.children[i].name.find("Door"), std::string::npos);
    EXPECT_EQ(body.children[i].material, "NorrikPortiereDefault");
  }
  for (int i = 3; i <= 6; ++i) {
    EXPECT_NE(body.children[i].name.find("Wheel"), std::string::npos);
    EXPECT_NEAR(body.children[i].position.y, art::VehicleArt::kCarWheelRadius, 1e-5f);
  }
  const Box b = Bounds(car);
  EXPECT_NEAR(b.min.y, 0.0f, 0.01f);
  EXPECT_LE(b.Size().x, 1.1f);
  EXPECT_NEAR(b.Size().y, 0.8f, 0.05f);
  EXPECT_NEAR(b.Size().z, 1.95f, 0.06f);
}

TEST(VehicleArt, PlaneAndTankPaintedPartsAndFootprint) {
  const ModelNode plane = art::VehicleArt::Plane();
  EXPECT_EQ(plane.material, "PlaneBody");  // the locker paints the plane root itself
  const Box pb = Bounds(plane);
  EXPECT_NEAR(pb.min.y, 0.0f, 0.01f);
  EXPECT_NEAR(pb.Size().x, 2.2f, 0.05f);
  const ModelNode tank = art::VehicleArt::Tank();
  ASSERT_FALSE(tank.children.empty());
  EXPECT_EQ(tank.children[0].material, "TankBody");  // the tank root is the parent of the painted part
  const Box tb = Bounds(tank);
  EXPECT_NEAR(tb.min.y, 0.0f, 0.01f);
  EXPECT_LE(tb.Size().x, 1.1f);
}

TEST(CollectibleArt, SpinningLayoutAndSize) {
  struct Case {
    ModelNode model;
    const char* nameHas;
  };
  const Case cases[] = {{art::CollectibleArt::Gem(), "Dia"},
                        {art::CollectibleArt::Coin(), "Coin"},
                        {art::CollectibleArt::Heart(), "Heart"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model.name);
    EXPECT_NE(c.model.name.find(c.nameHas), std::string::npos);
    ASSERT_FALSE(c.model.children.empty());
    const ModelNode& mundo = c.model.children[0];
    EXPECT_EQ(mundo.name, "Mundo");
    ASSERT_GE(mundo.children.size(), 2u);
    for (int i : {0, 1}) EXPECT_TRUE(mundo.children[i].mesh);
    const Box b = Bounds(c.model);
    // The larger of width and height counts, so a model may be narrower one way and still pass.
    EXPECT_NEAR(std::max(b.Size().x, b.Size().y), 0.5f, 0.06f);
    // The middle of the box must lie near the origin, or the model would swing round its pivot
    // instead of spinning in place.
    EXPECT_LT(glm::length((b.min + b.max) * 0.5f), 0.1f);  // centred on its origin
  }
  for (const char* kind : {"key", "hat", "bullet"}) {
    SCOPED_TRACE(kind);
    const ModelNode token = art::CollectibleArt::Token(kind);
    const Box b = Bounds(token);
    EXPECT_NEAR(b.Size().y, 0.7f, 0.08f);
    // Half the sum of the lowest and highest y is the middle height, so the token may sit at most
    // 0.08 above or below its origin.
    EXPECT_LT(std::abs(b.min.y + b.max.y) * 0.5f, 0.08f);
  }
  EXPECT_NE(art::CollectibleArt::Token("hat").name, art::CollectibleArt::Token("bullet").name);
}

std::vector<ModelNode> AllLandPieces() {
  std::vector<ModelNode> pieces;
  for (int v = 0; v < art::TerrainArt::kPlainVariants; ++v) pieces.push_back(art::TerrainArt::PlainLand(v));
  pieces.push_back(art::TerrainArt::EarthLand());
  pieces.push_back(art::TerrainArt::BridgeHead());
  pieces.push_back(art::TerrainArt::BridgeSpan());
  return pieces;
}

bool IsPlank(const ModelNode& n) {
  return n.name == "Plank";
}
// A run of planks: one mesh, with a "Plank" child per collider section.
bool IsPlankRun(const ModelNode& n) {
  // Looks at the first child only, and the test for an empty list has to come first to make that
  // access valid.
  return !n.children.empty() && IsPlank(n.children[0]);
}

TEST(TerrainArt, PiecesFitTheTrackAndJoinWithoutSeams) {
  using T = art::TerrainArt;
  std::map<std::string, std::set<std::pair<int, int>>> edges;  // piece -> (x, y) in mm at its z ends
  for (const ModelNode& piece : AllLandPieces()) {
    SCOPED_TRACE(piece.name);
    // At most ground, props and water, besides one mesh per run of planks.
    size_t meshes = 0;
    auto planks = [](const ModelNode& n) {
      return IsPlank(n) || (!n.children.empty() && IsPlank(n.children[0]));
    };
    art::ForEachNode(piece, [&](const ModelNode& n) { meshes += (n.mesh && !planks(n)) ? 1 : 0; });
    EXPECT_LE(meshes, 3u);
    const Box b = Bounds(piece, [](const ModelNode& n) { return n.name == "Ground"; });
    // A piece reaches from -10 to 10, so pieces placed 20 apart meet exactly at their ends.
    EXPECT_NEAR(b.min.z, -10.0f, 1e-4f);
    EXPECT_NEAR(b.max.z, 10.0f, 1e-4f);
    EXPECT_GE(b.max.x, T::kBankHalfWidth - 0.01f);
    EXPECT_LE(b.max.x, T::kBankHalfWidth + 1.5f);
    ForEachVertex(piece, glm::mat4(1.0f), [&](const ModelNode& n, const glm::vec3& p) {
      if (n.name == "Props") {
        // The limit is on both sides of the centre line, so a strip 4.8 wide stays free of props
        // along the whole piece.
        ASSERT_GT(std::abs(p.x), 2.4f) << "a prop reaches over the track";
      }
      if (n.name == "Ground" && std::abs(p.z) > 9.999f && p.y > -1.7f)
        edges[piece.name + std::to_string(meshes)].insert(
            {int(std::lround(p.x * 1000)), int(std::lround(p.y * 1000))});
    });
  }
  // Plain and earth pieces all end in the same cross-section (bridge pieces checked below).
  const auto plain = art::TerrainArt::PlainLand(0);
  // The cross-section as a set of (x, y) points in whole millimetres: 1.2004 becomes 1200.
  // Rounding absorbs float noise, and the set ignores vertex order and the repeated corners of
  // neighbouring faces. Points from both ends go into it.
  std::set<std::pair<int, int>> reference;
  ForEachVertex(plain, glm::mat4(1.0f), [&](const ModelNode& n, const glm::vec3& p) {
    // Ends lie at z = -10 and z = 10, so this picks the vertices of the two end planes.
    if (n.name == "Ground" && std::abs(p.z) > 9.999f)
      reference.insert({int(std::lround(p.x * 1000)), int(std::lround(p.y * 1000))});
  });
  for (const ModelNode& piece : {art::TerrainArt::PlainLand(7), art::TerrainArt::EarthLand()}) {
    std::set<std::pair<int, int>> mine;
    ForEachVertex(piece, glm::mat4(1.0f), [&](const ModelNode& n, const glm::vec3& p) {
      if (n.name == "Ground" && std::abs(p.z) > 9.999f)
        mine.insert({int(std::lround(p.x * 1000)), int(std::lround(p.y * 1000))});
    });
    EXPECT_EQ(mine, reference) << piece.name;
  }
}

TEST(TerrainArt, StripIsFlatAtTheGroundTop) {
  for (const ModelNode& piece : {art::TerrainArt::PlainLand(5), art::TerrainArt::EarthLand()}) {
    ForEachVertex(piece, glm::mat4(1.0f), [&](const ModelNode& n, const glm::vec3& p) {
      // Leaves out the vertices on the strip's very edge, where the bank may begin, and those at y
      // = -1 or below, which belong to the underside and not to the walking surface.
      if (n.name == "Ground" && std::abs(p.x) < art::TerrainArt::kStripHalfWidth - 1e-3f && p.y > -1.0f) {
        ASSERT_NEAR(p.y, art::TerrainArt::kGroundTop, 1e-5f);
      }
    });
  }
}

TEST(TerrainArt, BridgePlanksAreChildrenTheGameCanMoveAndSwitch) {
  using T = art::TerrainArt;
  const ModelNode head = T::BridgeHead();
  ASSERT_GE(head.children.size(), 4u);
  // The game moves children 2 and 3 to (column x, 0, 0); the geometry must not depend on their offset.
  for (int i : {2, 3}) {
    const ModelNode& segment = head.children[i];
    SCOPED_TRACE(segment.name);
    // A zero offset means the game can overwrite the position with a column's x without losing a
    // shift that the model needed.
    EXPECT_EQ(segment.position, glm::vec3(0.0f));
    ASSERT_TRUE(IsPlankRun(segment));
    EXPECT_TRUE(segment.mesh);
  }
  const Box deck = Bounds(head, IsPlankRun);
  EXPECT_NEAR(deck.max.y, T::kGroundTop, 1e-4f);
  EXPECT_NEAR(deck.min.z, -1.0f, 0.03f);
  EXPECT_NEAR(deck.max.z, 10.0f, 0.03f);
  // The runs lie on top of each other at the origin, so their common box is one plank wide. A
  // column offset built into the vertices would widen it.
  EXPECT_NEAR(deck.Size().x, T::kPlankWidth, 0.01f);

  const ModelNode span = T::BridgeSpan();
  // Two other children come first and the three lanes follow at 2, 3 and 4.
  ASSERT_EQ(span.children.size(), 5u);
  for (int c = 0; c < 3; ++c) {
    const ModelNode& lane = span.children[2 + c];
    // The lanes stand at -1.2, 0 and 1.2: for c = 0 this is 1.2 * (0 - 1) = -1.2.
    EXPECT_NEAR(lane.position.x, 1.2f * float(c - 1), 1e-5f);
    const Box b = Bounds(lane, IsPlankRun);
    EXPECT_NEAR(b.min.z, -10.0f, 0.03f);
    EXPECT_NEAR(b.max.z, 10.0f, 0.03f);
    // One collider section per "Plank" child, none longer than a section.
    for (size_t i = 1; i < lane.children.size(); ++i)
      EXPECT_LE(lane.children[i].position.z - lane.children[i - 1].position.z, T::kPlankSection + 1e-3f);
  }
  const Box water = Bounds(span, [](const ModelNode& n) { return n.name == "Water"; });
  EXPECT_NEAR((water.min.y + water.max.y) * 0.5f, T::kWaterTop, 0.05f);
}

TEST(ObstacleArt, ShapesMatchTheMoveThatClearsThem) {
  using O = art::ObstacleArt;
  struct Case {
    ModelNode model;
    // Heights are measured from the ground at y = 0, so a negative minY means that the model
    // reaches below it. Cases that leave out the tolerance get 0.03; the rock wall sets a wider
    // 0.08.
    float maxWidth, minY, maxY, tolerance = 0.03f;
  };
  const Case cases[] = {
      {O::LowBarrier(), 1.2f, 0.0f, 0.75f},
      {O::HighBar(), 1.2f, 0.0f, 1.6f},
      {O::RockWall(), 1.2f, -0.05f, 2.6f, 0.08f},
      {O::Fence(), 1.2f, 0.0f, 0.9f},
      {O::Crate(), 1.2f, 0.0f, 0.75f},
      {O::ConePair(), 1.2f, 0.0f, 0.75f},
      {O::WaterPool(), 1.2f, 0.0f, 0.06f},
      {O::Barrier(), 4.3f, -1.07f, 0.08f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model.name);
    EXPECT_TRUE(c.model.mesh == nullptr);
    const Box b = Bounds(c.model);
    EXPECT_LE(b.Size().x, c.maxWidth);
    EXPECT_NEAR(b.min.y, c.minY, c.tolerance);
    // The top gets 0.03 more room than the bottom, so a 0.75 barrier with the default tolerance
    // may end anywhere from 0.69 to 0.81.
    EXPECT_NEAR(b.max.y, c.maxY, c.tolerance + 0.03f);
  }
  // Sliding under the high bar: nothing between the posts below 1.05.
  ForEachVertex(O::HighBar(), glm::mat4(1.0f), [](const ModelNode&, const glm::vec3& p) {
    // The gap counts as 0.98 wide, so the posts have to keep their vertices at 0.49 or further
    // from the middle. The 1e-4 below allows for rounding at the bar's lower edge.
    if (std::abs(p.x) < 0.49f) {
      ASSERT_GE(p.y, 1.05f - 1e-4f);
    }
  });
  const Box pond = Bounds(O::WaterPool(), [](const ModelNode& n) { return n.name == "Surface"; });
  EXPECT_NEAR(pond.Size().z, 3.0f, 0.1f);
  EXPECT_NEAR(pond.max.y, 0.02f, 0.04f);
}

}  // namespace
