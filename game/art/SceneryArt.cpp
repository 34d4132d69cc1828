/*
 * Makes the menu's two set pieces, a planet and a light cone, each as one cached mesh on a single
 * node. The planet bakes the ground and its props into the same vertex-coloured mesh, borrowing
 * the prop shapes from TerrainArt. Sizes go into the cache key in hundredths, so radius 6 is
 * stored as "Globe.600".
 */
#include "game/art/SceneryArt.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/art/MeshBuilder.h"
#include "game/art/Palette.h"
#include "game/art/TerrainArt.h"

namespace art {

ModelNode SceneryArt::Globe(float radius) {
  // Clamped before the key is formed, so out-of-range sizes share the mesh of the nearest limit.
  radius = std::clamp(radius, 1.0f, 100.0f);
  const std::string key = "Globe." + std::to_string(int(std::lround(radius * 100.0f)));
  auto mesh = MeshBuilder::Cached(key, [radius, key] {
    MeshBuilder b(key);
    b.SetFaceJitter(0.07f);
    // Turned so one icosahedron vertex is the top: the runner stands exactly at y = radius.
    b.Push();
    b.Rotate({0, 0, 31.717474f});
    b.AddSphere({0, 0, 0}, radius, 2, PaletteColor("Grass"));
    b.Pop();
    // Props stand along the surface normal: polar angle from the top, then azimuth.
    struct Prop {
      float polar, azimuth;
      int kind;
    };
    const Prop props[] = {{22, 10, 0}, {25, 80, 0},  {21, 150, 1}, {28, 215, 0}, {24, 290, 1},
                          {34, 40, 2}, {38, 120, 3}, {36, 250, 2}, {45, 185, 4}, {48, 330, 4},
                          {52, 75, 3}, {31, 330, 0}, {42, 20, 1},  {55, 140, 0}, {58, 260, 4}};
    const glm::vec4 flowers[] = {Rgb(0xFF6FA8), Rgb(0xFFD23F), Rgb(0xFFFFFF), Rgb(0xB57BFF)};
    uint32_t seed = 17;
    for (const Prop& p : props) {
      b.Push();
      // Applied to the vertices in reverse: lift to the surface, tip by the polar angle towards
      // +x, then swing round y. Azimuth 0 is thus +x and 90 is +z. The 0.03 sinks the prop's foot
      // into the faceted ground.
      b.Rotate({0, -p.azimuth, 0});
      b.Rotate({0, 0, -p.polar});
      b.Translate({0, radius - 0.03f, 0});
      switch (p.kind) {
        case 0:
          TerrainArt::AddFlowerTo(b, flowers[seed % 4], seed);
          break;
        case 1:
          TerrainArt::AddTuftTo(b, seed);
          break;
        case 2:
          TerrainArt::AddRockTo(b, 0.45f, seed);
          break;
        case 3:
          TerrainArt::AddBushTo(b, 0.55f, seed);
          break;
        default:
          TerrainArt::AddTreeTo(b, 1.6f, seed);
          break;
      }
      b.Pop();
      // A linear congruential step, wrapping at 32 bits, gives each prop its own look. Seeds
      // follow table order, so inserting a row changes the props after it.
      seed = seed * 1664525u + 1013904223u;
    }
    return b.Build();
  });
  return MakeNode("Globe", mesh, "Painted");
}

ModelNode SceneryArt::Spotlight(float height, float radius) {
  const std::string key = "Spotlight." + std::to_string(int(std::lround(height * 100))) + "." +
                          std::to_string(int(std::lround(radius * 100)));
  auto mesh = MeshBuilder::Cached(key, [height, radius, key] {
    MeshBuilder b(key);
    // No end caps here, which leaves the cone open; the thin disc below closes the foot.
    b.AddFrustum({0, 0, 0}, radius, 0.06f, height, 16, glm::vec4(1.0f), false);
    b.AddFrustum({0, 0, 0}, radius, radius, 0.01f, 16, glm::vec4(1.0f), true);  // the lit pool
    return b.Build();
  });
  return MakeNode("Spotlight", mesh, "Spotlight");
}

}  // namespace art
