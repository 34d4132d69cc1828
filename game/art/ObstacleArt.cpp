/*
 * Models obstacles out of MeshBuilder boxes, frusta, rocks and extruded outlines and returns each
 * as a small ModelNode tree. A method asks MeshBuilder::Cached for its mesh and then wraps the
 * result in fresh nodes, so repeated calls share geometry but not nodes. The key alone identifies
 * a mesh, so a dimension that can vary has to be part of it, as in DeepWater. Heights are measured
 * from y = 0: some shapes stand on that level, while Barrier and DeepWater keep their main body
 * below it.
 */
#include "game/art/ObstacleArt.h"

#include <cmath>

#include "game/art/MeshBuilder.h"
#include "game/art/Palette.h"
#include "game/art/TerrainArt.h"

namespace art {

namespace {

const glm::vec4 kWhite(1.0f);

// A board along x split into alternating red and white bands.
void AddStripedBoard(MeshBuilder& b, const glm::vec3& centre, const glm::vec3& size, int bands) {
  const glm::vec4 red = PaletteColor("BarrierRed"), white = PaletteColor("BarrierWhite");
  // Six bands over a width of 1.1 are each 0.183 wide, the first centred 0.458 to the -x side.
  // Band 0 is red, so an odd count is red at both ends and an even one finishes white.
  const float w = size.x / float(bands);
  for (int i = 0; i < bands; ++i) {
    const float x = centre.x - size.x * 0.5f + w * (float(i) + 0.5f);
    b.AddBox({x, centre.y, centre.z}, {w, size.y, size.z}, (i % 2) ? white : red);
  }
}

// Two chevrons stacked on a face towards the runner (facing -z) centred at `centre`, pointing up
// (`direction` 1) or down (-1): the move the obstacle asks for.
void AddChevrons(MeshBuilder& b, const glm::vec3& centre, float size, float direction,
                 const glm::vec4& color) {
  const float thick = size * 0.32f, arm = size * 0.95f;
  for (float k : {-0.5f, 0.5f}) {
    const float y = centre.y + k * size * 1.05f;
    for (float side : {-1.0f, 1.0f}) {
      b.Push();
      // The arm is 0.02 thick, so moving it 0.01 towards -z puts its back exactly on centre.z;
      // callers pass a z slightly in front of the face to avoid coplanar surfaces.
      b.Translate({centre.x + side * arm * 0.33f, y, centre.z - 0.01f});
      // With direction 1 the +x arm tilts by -35 degrees and the -x arm by +35, so their inner
      // ends rise and meet as a peak; -1 gives a valley.
      b.Rotate({0.0f, 0.0f, side * direction * -35.0f});
      b.AddBox({0, 0, 0}, {arm, thick, 0.02f}, color);
      b.Pop();
    }
  }
}

// The root stays a bare pivot and the mesh hangs below it as child 0.
ModelNode Obstacle(const std::string& name, eng::MeshPtr mesh, const std::string& material) {
  ModelNode root = MakeNode(name);
  root.children.push_back(MakeNode("Model", std::move(mesh), material));
  return root;
}

}  // namespace

// Jump over: a solid striped wall from the ground up, so nothing shows under it, with dark chevrons
// pointing up on its face.
ModelNode ObstacleArt::LowBarrier() {
  auto mesh = MeshBuilder::Cached("Obstacle.LowBarrier", [] {
    MeshBuilder b("Obstacle.LowBarrier");
    b.SetFaceJitter(0.03f);
    const glm::vec4 foot = Rgb(0x555560);
    for (float x : {-0.48f, 0.48f}) b.AddBox({x, 0.025f, 0}, {0.14f, 0.05f, 0.4f}, foot);
    // Spans y 0.05 to 0.73, starting level with the top of the feet; the cap covers 0.72 to 0.76,
    // overlapping it so no slit shows.
    AddStripedBoard(b, {0, 0.39f, 0.0f}, {1.1f, 0.68f, 0.12f}, 6);
    b.AddBox({0, 0.74f, 0.0f}, {1.14f, 0.04f, 0.14f}, foot);  // a dark cap marks the top to clear
    AddChevrons(b, {0, 0.39f, -0.065f}, 0.16f, 1.0f, Rgb(0x1C1C22));
    return b.Build();
  });
  return Obstacle("LowBarrier", mesh, "Painted");
}

// Slide under: a yellow-and-black bar high on two dark posts, the open gap under it plain to see, white
// chevrons pointing down on its face.
ModelNode ObstacleArt::HighBar() {
  auto mesh = MeshBuilder::Cached("Obstacle.HighBar", [] {
    MeshBuilder b("Obstacle.HighBar");
    b.SetFaceJitter(0.03f);
    const glm::vec4 post = Rgb(0x2A2A33), foot = Rgb(0x555560);
    for (float x : {-0.55f, 0.55f}) {
      b.AddBox({x, 0.8f, 0}, {0.08f, 1.6f, 0.08f}, post);
      b.AddBox({x, 0.03f, 0}, {0.1f, 0.06f, 0.3f}, foot);
    }
    // Red, not yellow: a yellow bar would read as the coins' gold (CIEDE2000 5 apart).
    const glm::vec4 red = PaletteColor("BarrierRed"), black = Rgb(0x1C1C22);
    // The bar covers y 1.05 to 1.6, leaving 1.05 of open height; an odd band count makes both ends
    // red.
    const int bands = 7;
    const float width = 1.2f, w = width / float(bands);
    for (int i = 0; i < bands; ++i)
      b.AddBox({-width * 0.5f + w * (float(i) + 0.5f), 1.325f, 0.06f}, {w, 0.55f, 0.1f},
               (i % 2) ? black : red);
    AddChevrons(b, {0, 1.325f, 0.005f}, 0.15f, -1.0f, Rgb(0xFFFFFF));
    return b.Build();
  });
  return Obstacle("HighBar", mesh, "Painted");
}

ModelNode ObstacleArt::RockWall() {
  auto mesh = MeshBuilder::Cached("Obstacle.RockWall", [] {
    MeshBuilder b("Obstacle.RockWall");
    b.SetFaceJitter(0.08f);
    struct Lump {
      glm::vec3 c, r;
      float shade;
    };
    // One craggy pillar: big overlapping lumps, narrowing upwards, plus two loose stones at its foot;
    // the lumps sink a few centimetres into the ground like real boulders.
    const Lump lumps[] = {{{0.0f, 0.62f, 0.0f}, {0.5f, 0.6f, 0.42f}, 0.92f},
                          {{-0.06f, 1.35f, 0.02f}, {0.46f, 0.55f, 0.4f}, 1.0f},
                          {{0.06f, 2.0f, -0.02f}, {0.38f, 0.45f, 0.34f}, 0.95f},
                          {{-0.02f, 2.42f, 0.0f}, {0.22f, 0.18f, 0.2f}, 1.0f},
                          {{0.42f, 0.14f, 0.2f}, {0.14f, 0.14f, 0.14f}, 0.85f},
                          {{-0.4f, 0.12f, -0.18f}, {0.13f, 0.12f, 0.15f}, 0.9f}};
    // Each lump takes the next seed, 5 to 10, so inserting or reordering lumps changes their
    // shapes.
    uint32_t seed = 5;
    for (const Lump& l : lumps) b.AddRock(l.c, l.r, 1, 0.16f, seed++, Shade(kWhite, l.shade));
    return b.Build();
  });
  return Obstacle("RockWall", mesh, "Rock");
}

ModelNode ObstacleArt::Fence() {
  auto mesh = MeshBuilder::Cached("Obstacle.Fence", [] {
    MeshBuilder b("Obstacle.Fence");
    b.SetFaceJitter(0.05f);
    const glm::vec4 dark = Shade(kWhite, 0.7f);
    for (float x : {-0.5f, 0.5f}) b.AddBox({x, 0.45f, 0}, {0.1f, 0.9f, 0.1f}, dark);
    for (float y : {0.3f, 0.65f}) b.AddBox({0, y, 0.0f}, {1.1f, 0.09f, 0.05f}, Shade(kWhite, 0.85f));
    const std::vector<glm::vec2> picket = {
        {-0.06f, 0.05f}, {0.06f, 0.05f}, {0.06f, 0.78f}, {0.0f, 0.88f}, {-0.06f, 0.78f}};
    for (int i = 0; i < 4; ++i) {
      b.Push();
      b.Translate({-0.3f + 0.2f * float(i), 0, 0.05f});
      b.AddExtrudedShape(picket, 0.04f, Shade(kWhite, 0.9f + 0.05f * float(i % 2)));
      b.Pop();
    }
    return b.Build();
  });
  return Obstacle("Wooden fence", mesh, "Wood");
}

ModelNode ObstacleArt::Barrier() {
  auto mesh = MeshBuilder::Cached("Obstacle.Barrier", [] {
    MeshBuilder b("Obstacle.Barrier");
    b.SetFaceJitter(0.03f);
    // Centred half its height down, so the top edge lies at y 0 and the body reaches -1.07.
    AddStripedBoard(b, {0, -0.535f, 0}, {4.2f, 1.07f, 0.5f}, 10);
    for (float x : {-1.9f, 1.9f}) b.AddBox({x, 0.04f, 0}, {0.16f, 0.08f, 0.16f}, Rgb(0xFFB23A));
    return b.Build();
  });
  return Obstacle("Barrier", mesh, "Painted");
}

ModelNode ObstacleArt::WaterPool() {
  auto rim = MeshBuilder::Cached("Obstacle.WaterPool.Rim", [] {
    MeshBuilder b("Obstacle.WaterPool.Rim");
    b.SetFaceJitter(0.06f);
    const glm::vec4 stone = Rgb(0xD9CDB0);
    b.AddBox({0, 0.004f, 0}, {1.04f, 0.008f, 2.94f}, Rgb(0x1E7F9A));
    for (float x : {-0.53f, 0.53f}) b.AddBox({x, 0.03f, 0}, {0.08f, 0.06f, 3.08f}, stone);
    // The end stones are 0.98 long to fit between the inner faces of the side stones at x +-0.49,
    // and finish flush with them at z +-1.54.
    for (float z : {-1.5f, 1.5f}) b.AddBox({0, 0.03f, z}, {0.98f, 0.06f, 0.08f}, stone);
    return b.Build();
  });
  ModelNode root = MakeNode("Water");
  root.children.push_back(MakeNode("Rim", rim, "Painted"));
  ModelNode surface = TerrainArt::Water(2.94f, 1.0f);
  surface.name = "Surface";
  // Above the pool floor, whose top is at 0.008, and below the rim's top at 0.06.
  surface.position.y = 0.02f;
  root.children.push_back(std::move(surface));
  return root;
}

ModelNode ObstacleArt::DeepWater(float length, float width) {
  // Sizes go into the key in whole hundredths: 12.5 by 4 becomes 1250x400. Sizes that round alike
  // share whichever mesh was built first.
  const std::string key = "Obstacle.DeepWater." + std::to_string(int(std::lround(length * 100))) + "x" +
                          std::to_string(int(std::lround(width * 100)));
  auto mesh = MeshBuilder::Cached(key, [length, width, key] {
    MeshBuilder b(key);
    b.AddBox({0, -0.5f, 0}, {width, 1.0f, length}, kWhite);
    return b.Build();
  });
  ModelNode root = MakeNode("Deep water");
  root.children.push_back(MakeNode("Surface", mesh, "DeepWater"));
  return root;
}

ModelNode ObstacleArt::Crate() {
  auto mesh = MeshBuilder::Cached("Obstacle.Crate", [] {
    MeshBuilder b("Obstacle.Crate");
    b.SetFaceJitter(0.05f);
    const float w = 0.8f, h = 0.75f, t = 0.08f;
    // The body is 0.01 smaller on each side than the frame, so the frame stands proud and their
    // outer faces do not coincide.
    b.AddBox({0, h * 0.5f, 0}, {w - 0.02f, h - 0.02f, w - 0.02f}, Shade(kWhite, 0.95f));
    const glm::vec4 frame = Shade(kWhite, 0.7f);
    for (float sx : {-1.0f, 1.0f})
      for (float sz : {-1.0f, 1.0f})
        b.AddBox({sx * (w - t) * 0.5f, h * 0.5f, sz * (w - t) * 0.5f}, {t, h, t}, frame);
    for (float y : {t * 0.5f, h - t * 0.5f}) {
      for (float s : {-1.0f, 1.0f}) {
        // Rails are w - 2 * t = 0.64 long, just filling the space between the corner posts.
        b.AddBox({0, y, s * (w - t) * 0.5f}, {w - 2 * t, t, t}, frame);
        b.AddBox({s * (w - t) * 0.5f, y, 0}, {t, t, w - 2 * t}, frame);
      }
    }
    return b.Build();
  });
  return Obstacle("Crate", mesh, "Wood");
}

ModelNode ObstacleArt::ConePair() {
  auto mesh = MeshBuilder::Cached("Obstacle.ConePair", [] {
    MeshBuilder b("Obstacle.ConePair");
    b.SetFaceJitter(0.03f);
    const glm::vec4 orange = Rgb(0xFF7A2F), white = PaletteColor("BarrierWhite"), base = Rgb(0x444450);
    for (float x : {-0.4f, 0.4f}) {
      b.AddBox({x, 0.02f, 0}, {0.36f, 0.04f, 0.36f}, base);
      // Each section starts at the height and radius where the last one ended (0.29 at 0.11, 0.43
      // at 0.08), so the joints need no caps; the final section keeps its caps to close the tip.
      b.AddFrustum({x, 0.04f, 0}, 0.15f, 0.11f, 0.25f, 8, orange, false);
      b.AddFrustum({x, 0.29f, 0}, 0.11f, 0.08f, 0.14f, 8, white, false);
      b.AddFrustum({x, 0.43f, 0}, 0.08f, 0.03f, 0.32f, 8, orange);
    }
    AddStripedBoard(b, {0, 0.55f, 0.0f}, {0.76f, 0.08f, 0.05f}, 5);
    return b.Build();
  });
  return Obstacle("ConePair", mesh, "Painted");
}

}  // namespace art
