/*
 * Builds the pickup models in code as small node trees. The outline helpers return 2D points that
 * are extruded into solids, and each mesh is made through MeshBuilder::Cached under a fixed key,
 * so two different shapes must not share one. The public methods wrap the meshes in named nodes
 * and pass them to Spinning, which hangs them under one inner node of the root. Token alone adds a
 * further part beside that inner node.
 */
#include "game/art/CollectibleArt.h"

#include <cmath>
#include <vector>

#include "game/art/MeshBuilder.h"

namespace art {

namespace {

constexpr float kPi = 3.14159265358979f;
const glm::vec4 kWhite(1.0f);

// Point i of n on a level circle, counter-clockwise seen from above: with n = 8, i = 2 is 90
// degrees and gives (0, y, -r). The modulo makes i = n the very same point as i = 0, so the last
// facet closes without a rounding gap. The phase is a fraction of one step.
glm::vec3 Ring(float r, float y, int i, int n, float phase = 0.0f) {
  const float a = 2.0f * kPi * (float(i % n) + phase) / float(n);
  return {r * std::cos(a), y, -r * std::sin(a)};
}

// Brilliant cut: table, crown, girdle and pavilion; facets alternate cyan and violet.
void AddGemCut(MeshBuilder& b, bool crownOnly, bool everyOther) {
  const int n = 8;
  const float tableY = 0.12f, tableR = 0.13f, girdleY = 0.04f, girdleR = 0.25f, baseY = 0.0f, culetY = -0.24f;
  const glm::vec4 violet = Rgb(0xC9A0FF);
  const glm::vec3 top(0, tableY, 0), culet(0, culetY, 0);
  for (int i = 0; i < n; ++i) {
    const glm::vec4 c = (i % 2) ? violet : kWhite;
    // Leaves sectors 0, 2, 4 and 6, which are all white.
    if (everyOther && i % 2) continue;
    const glm::vec3 t0 = Ring(tableR, tableY, i, n), t1 = Ring(tableR, tableY, i + 1, n);
    const glm::vec3 g0 = Ring(girdleR, girdleY, i, n), g1 = Ring(girdleR, girdleY, i + 1, n);
    const glm::vec3 b0 = Ring(girdleR, baseY, i, n), b1 = Ring(girdleR, baseY, i + 1, n);
    b.AddTriangle(top, t0, t1, Shade(c, 1.0f));
    b.AddQuad(g0, g1, t1, t0, Shade(c, 0.92f));
    if (crownOnly) continue;
    b.AddQuad(b0, b1, g1, g0, Shade(c, 0.85f));
    // The colours swap below the girdle, so a white crown facet has a violet one beneath it. b1
    // comes before b0 because this face looks downwards and must wind the other way to face out.
    b.AddTriangle(culet, b1, b0, Shade((i % 2) ? kWhite : violet, 0.8f));
  }
}

// Starts at the top tip and alternates outer and inner radius, so five points give ten vertices 36
// degrees apart. The first vertex is not repeated at the end.
std::vector<glm::vec2> StarOutline(float outer, float inner, int points) {
  std::vector<glm::vec2> p;
  for (int i = 0; i < points * 2; ++i) {
    const float a = kPi * 0.5f + kPi * float(i) / float(points);
    const float r = (i % 2) ? inner : outer;
    p.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  return p;
}

std::vector<glm::vec2> HeartOutline(float width, int count) {
  std::vector<glm::vec2> p;
  // The curve spans 16 units either side of the centre, so this scale makes the heart exactly as
  // wide as asked: 0.5 gives x from -0.25 to 0.25.
  const float s = width * 0.5f / 16.0f;
  for (int i = 0; i < count; ++i) {
    const float t = 2.0f * kPi * float(i) / float(count);
    const float x = 16.0f * std::pow(std::sin(t), 3.0f);
    // Unshifted, y runs from -17 at the bottom tip to about 12 at the lobes; the 2.5 added below
    // centres it on zero. Points go clockwise from the notch, opposite to StarOutline and Ellipse.
    const float y = 13.0f * std::cos(t) - 5.0f * std::cos(2 * t) - 2.0f * std::cos(3 * t) - std::cos(4 * t);
    p.emplace_back(x * s, (y + 2.5f) * s);
  }
  return p;
}

std::vector<glm::vec2> Ellipse(const glm::vec2& c, const glm::vec2& r, int count) {
  std::vector<glm::vec2> p;
  for (int i = 0; i < count; ++i) {
    const float a = 2.0f * kPi * float(i) / float(count);
    p.emplace_back(c.x + r.x * std::cos(a), c.y + r.y * std::sin(a));
  }
  return p;
}

std::vector<glm::vec2> RoundedRect(const glm::vec2& c, const glm::vec2& half, float radius) {
  std::vector<glm::vec2> p;
  // The order matters: corner k gets the arc that starts at k * 90 degrees.
  const glm::vec2 corners[4] = {{half.x, half.y}, {-half.x, half.y}, {-half.x, -half.y}, {half.x, -half.y}};
  for (int k = 0; k < 4; ++k) {
    // Moves the corner inwards by the radius on both axes, so the radius must not exceed the
    // smaller half size. The key fob's first corner (0.13, 0.30) gets its arc centre at (0.07,
    // 0.24).
    const glm::vec2 centre = c + corners[k] - glm::sign(corners[k]) * radius;
    for (int i = 0; i <= 3; ++i) {
      const float a = kPi * 0.5f * (float(k) + float(i) / 3.0f);
      p.push_back(centre + radius * glm::vec2(std::cos(a), std::sin(a)));
    }
  }
  return p;
}

// Nothing turns here: the parts only go under one inner node, so moving that node moves them
// together while anything added to the root itself stays out of it.
ModelNode Spinning(const std::string& name, std::vector<ModelNode> parts) {
  ModelNode mundo = MakeNode("Mundo");
  mundo.children = std::move(parts);
  ModelNode root = MakeNode(name);
  root.children.push_back(std::move(mundo));
  return root;
}

eng::MeshPtr GlowRing() {
  return MeshBuilder::Cached("Token.Glow", [] {
    MeshBuilder b("Token.Glow");
    // Lies just under the key blade, whose tip is at -0.3.
    b.AddTorus({0, -0.33f, 0}, 0.3f, 0.035f, 12, 4, kWhite);
    return b.Build();
  });
}

eng::MeshPtr KeyMesh() {
  return MeshBuilder::Cached("Token.Key", [] {
    MeshBuilder b("Token.Key");
    const glm::vec4 gold = Rgb(0xFFC62E), dark = Rgb(0x2E2E3A), metal = Rgb(0xB9C3CC);
    b.AddExtrudedShape(RoundedRect({0, 0.15f}, {0.13f, 0.15f}, 0.06f), 0.08f, dark);
    // Slightly wider and deeper than the fob (0.27 against 0.26, 0.085 against 0.08), so its faces
    // stand out instead of coinciding.
    b.AddBox({0, 0.15f, 0.0f}, {0.27f, 0.025f, 0.085f}, gold);  // trim band round the fob
    b.Push();
    b.Translate({0, 0.2f, 0.04f});
    b.Rotate({90.0f, 0, 0});
    b.AddCylinder({0, 0, 0}, 0.045f, 0.02f, 8, Rgb(0xE8473C));
    b.Pop();
    b.AddBox({0, -0.02f, 0}, {0.1f, 0.05f, 0.06f}, metal);
    // The left edge is nearly straight and the teeth are cut into the right one. The top, at
    // -0.04, ends inside the metal collar, which hides the joint.
    const std::vector<glm::vec2> blade = {{-0.035f, -0.04f}, {0.035f, -0.04f},  {0.035f, -0.12f},
                                          {0.012f, -0.14f},  {0.035f, -0.165f}, {0.035f, -0.2f},
                                          {0.01f, -0.22f},   {0.035f, -0.25f},  {0.035f, -0.27f},
                                          {0.0f, -0.3f},     {-0.035f, -0.28f}};
    b.AddExtrudedShape(blade, 0.03f, gold);
    b.Push();
    b.Translate({0, 0.33f, 0});
    b.Rotate({90.0f, 0, 0});
    b.AddTorus({0, 0, 0}, 0.06f, 0.012f, 8, 4, metal);
    b.Pop();
    return b.Build();
  });
}

eng::MeshPtr HatMesh() {
  return MeshBuilder::Cached("Token.Hat", [] {
    MeshBuilder b("Token.Hat");
    b.SetFaceJitter(0.04f);
    const glm::vec4 leather = Rgb(0x8B5A33), darkLeather = Rgb(0x6B4226), fleece = Rgb(0xF2E3C6);
    const glm::vec4 metal = Rgb(0xB9C3CC), lens = Rgb(0x9FD8F5), strap = Rgb(0x3A3A40);
    b.Push();
    b.Scale({0.28f, 0.3f, 0.3f});
    b.AddDome({0, 0, 0}, 1.0f, 3, 10, leather);
    b.Pop();
    b.AddFrustum({0, -0.03f, 0}, 0.29f, 0.285f, 0.05f, 10, darkLeather, false);
    for (float s : {-1.0f, 1.0f}) {
      b.AddBox({s * 0.27f, -0.12f, 0.0f}, {0.04f, 0.22f, 0.16f}, leather);
      b.AddBox({s * 0.275f, -0.235f, 0.0f}, {0.05f, 0.04f, 0.17f}, fleece);
    }
    b.Push();
    // The dome is 0.28 wide but 0.3 deep, so the round strap is stretched by the same ratio to
    // follow it. At y = 0.12 the dome's half width is about 0.257, just inside the strap's 0.262.
    b.Scale({1.0f, 1.0f, 0.3f / 0.28f});
    b.AddFrustum({0, 0.12f, 0}, 0.262f, 0.243f, 0.04f, 10, strap, false);
    b.Pop();
    for (float s : {-1.0f, 1.0f}) {
      b.Push();
      b.Translate({s * 0.08f, 0.17f, 0.25f});
      b.Rotate({90.0f, 0, 0});
      b.AddCylinder({0, 0, 0}, 0.06f, 0.05f, 6, metal);
      // After the rotation local y points forwards, so this offset brings the lens to the front of
      // its rim.
      b.AddCylinder({0, 0.02f, 0}, 0.045f, 0.02f, 6, lens);
      b.Pop();
    }
    return b.Build();
  });
}

eng::MeshPtr BulletMesh() {
  return MeshBuilder::Cached("Token.Bullet", [] {
    MeshBuilder b("Token.Bullet");
    const glm::vec4 brass = Rgb(0xFFC62E), copper = Rgb(0xD9774A);
    b.AddCylinder({0, -0.28f, 0}, 0.15f, 0.04f, 10, Shade(brass, 0.85f));
    // From here each section starts at the height and radius where the previous one ends (-0.26 +
    // 0.32 = 0.06, and so on up to the cone at 0.32); changing one means moving all those above
    // it.
    b.AddFrustum({0, -0.26f, 0}, 0.14f, 0.14f, 0.32f, 10, brass, false);
    b.AddFrustum({0, 0.06f, 0}, 0.14f, 0.13f, 0.02f, 10, Shade(brass, 0.8f), false);
    b.AddFrustum({0, 0.08f, 0}, 0.13f, 0.115f, 0.1f, 10, copper, false);
    b.AddFrustum({0, 0.18f, 0}, 0.115f, 0.08f, 0.08f, 10, copper, false);
    b.AddFrustum({0, 0.26f, 0}, 0.08f, 0.035f, 0.06f, 10, Shade(copper, 1.05f), false);
    b.AddCone({0, 0.32f, 0}, 0.035f, 0.03f, 10, Shade(copper, 1.1f));
    return b.Build();
  });
}

}  // namespace

ModelNode CollectibleArt::Gem() {
  auto crystal = MeshBuilder::Cached("Gem.Crystal", [] {
    MeshBuilder b("Gem.Crystal");
    AddGemCut(b, false, false);
    return b.Build();
  });
  // The shine and its sparkle share one mesh: two draws a gem.
  auto shine = MeshBuilder::Cached("Gem.Shine", [] {
    MeshBuilder b("Gem.Shine");
    b.Push();
    // Lifts the shine off the crystal's own facets, which would otherwise lie in the same planes
    // and flicker. The Pop keeps this scale away from the sparkle.
    b.Scale(glm::vec3(1.04f));
    AddGemCut(b, true, true);
    b.Pop();
    b.Translate({0.13f, 0.16f, 0.14f});
    const float l = 0.09f, w = 0.018f;
    // Two crossed slivers, each made of two triangles, 0.18 long and 0.036 wide at the middle;
    // double triangles keep them visible from behind as the gem turns.
    b.AddDoubleTriangle({-l, 0, 0}, {0, w, 0}, {l, 0, 0}, kWhite);
    b.AddDoubleTriangle({-l, 0, 0}, {l, 0, 0}, {0, -w, 0}, kWhite);
    b.AddDoubleTriangle({0, -l, 0}, {w, 0, 0}, {0, l, 0}, kWhite);
    b.AddDoubleTriangle({0, -l, 0}, {0, l, 0}, {-w, 0, 0}, kWhite);
    return b.Build();
  });
  std::vector<ModelNode> parts;
  parts.push_back(MakeNode("Crystal", crystal, "Gem"));
  parts.push_back(MakeNode("Shine", shine, "GemShine"));
  return Spinning("Diamond", std::move(parts));
}

ModelNode CollectibleArt::Coin() {
  auto disc = MeshBuilder::Cached("Coin.Disc", [] {
    MeshBuilder b("Coin.Disc");
    b.Rotate({90.0f, 0, 0});
    b.AddCylinder({0, 0, 0}, 0.25f, 0.06f, 14, Shade(kWhite, 0.9f));
    return b.Build();
  });
  auto emblem = MeshBuilder::Cached("Coin.Emblem", [] {
    MeshBuilder b("Coin.Emblem");
    // Thicker than the 0.06 disc, so one star passes through it and shows on both faces.
    b.AddExtrudedShape(StarOutline(0.13f, 0.055f, 5), 0.08f, kWhite);
    b.Push();
    b.Rotate({90.0f, 0, 0});
    b.AddTorus({0, 0, 0}, 0.215f, 0.03f, 8, 4, Shade(kWhite, 0.95f));
    b.Pop();
    return b.Build();
  });
  std::vector<ModelNode> parts;
  parts.push_back(MakeNode("Disc", disc, "Gold"));
  parts.push_back(MakeNode("Emblem", emblem, "Gold"));
  return Spinning("Coin", std::move(parts));
}

ModelNode CollectibleArt::Heart() {
  auto body = MeshBuilder::Cached("Heart.Body", [] {
    MeshBuilder b("Heart.Body");
    b.SetFaceJitter(0.03f);
    b.AddExtrudedShape(HeartOutline(0.5f, 20), 0.14f, kWhite);
    b.Push();
    b.Scale({0.8f, 0.8f, 1.0f});
    b.Translate({0, 0.01f, 0});
    // A smaller heart, but thicker (0.2 against 0.14) because z is not scaled, so it forms a
    // raised step on both faces.
    b.AddExtrudedShape(HeartOutline(0.5f, 20), 0.2f, Shade(kWhite, 1.0f));
    b.Pop();
    return b.Build();
  });
  auto shine = MeshBuilder::Cached("Heart.Shine", [] {
    MeshBuilder b("Heart.Shine");
    // Just beyond the raised heart's front face at 0.1, so the highlight is not buried; it is on
    // this side only.
    b.Translate({0, 0, 0.105f});
    b.AddExtrudedShape(Ellipse({-0.12f, 0.1f}, {0.045f, 0.03f}, 8), 0.005f, kWhite);
    return b.Build();
  });
  std::vector<ModelNode> parts;
  parts.push_back(MakeNode("HeartBody", body, "HeartRed"));
  parts.push_back(MakeNode("Shine", shine, "GemShine"));
  return Spinning("Heart", std::move(parts));
}

ModelNode CollectibleArt::Token(const std::string& kind) {
  std::string name = "KeyToken", part = "Key";
  eng::MeshPtr mesh;
  if (kind == "hat") {
    name = "HatToken";
    part = "Hat";
    mesh = HatMesh();
  } else if (kind == "bullet") {
    name = "BulletToken";
    part = "Bullet";
    mesh = BulletMesh();
  } else {
    // Any other kind, an empty one included, becomes a key, with the name and part set at the top.
    mesh = KeyMesh();
  }
  std::vector<ModelNode> parts;
  parts.push_back(MakeNode(part, mesh, "Painted"));
  ModelNode root = Spinning(name, std::move(parts));
  // Added to the root after Spinning returns, so the ring is a sibling of the inner node and does
  // not follow its motion.
  root.children.push_back(MakeNode("Glow", GlowRing(), "TokenGlow"));
  return root;
}

}  // namespace art
