/*
 * Builds the runner from a table of parts and a separate tree of mesh-less bones. For each row the
 * builder picks a cached mesh by node name and places it at the summed rest position of its bone,
 * so all parts are siblings in root space rather than children of the bones. The bone offsets at
 * the top feed both the tree and the summed positions, which keeps the two in step.
 */
#include "game/art/RunnerArt.h"

#include <cmath>

#include "game/art/MeshBuilder.h"

namespace art {

namespace {

// Parts are painted white, or shades of it, so that the material's colour shows through the vertex
// colour. This is what lets a part be recoloured by swapping its material alone.
const glm::vec4 kWhite(1.0f);

// Bone rest positions in their parent's space (see the header's table).
const glm::vec3 kHips(0.0f, 0.74f, 0.0f);
const glm::vec3 kTorso(0.0f, 0.04f, 0.0f);
const glm::vec3 kNeck(0.0f, 0.36f, 0.0f);
const glm::vec3 kShoulder(0.265f, 0.30f, 0.0f);
const glm::vec3 kHip(0.11f, -0.02f, 0.0f);

eng::MeshPtr HeadMesh() {
  return MeshBuilder::Cached("Runner.Head", [] {
    MeshBuilder b("Runner.Head");
    b.SetFaceJitter(0.03f);
    b.AddCylinder({0, 0.03f, 0}, 0.052f, 0.1f, 6, kWhite);
    // The last transform called reaches the vertices first: the unit sphere is scaled to an
    // ellipsoid, then moved. Swapping Translate and Scale would shrink the offset as well.
    b.Push();
    b.Translate({0, 0.22f, 0});
    b.Scale({0.175f, 0.185f, 0.17f});
    b.AddSphere({0, 0, 0}, 1.0f, 1, kWhite);
    b.Pop();
    for (float side : {-1.0f, 1.0f}) {
      b.Push();
      b.Translate({side * 0.172f, 0.21f, -0.01f});
      b.Scale({0.03f, 0.05f, 0.04f});
      b.AddSphere({0, 0, 0}, 1.0f, 0, Shade(kWhite, 0.95f));
      b.Pop();
    }
    b.Push();
    b.Translate({0, 0.19f, 0.166f});
    b.Scale({0.03f, 0.032f, 0.03f});
    b.AddSphere({0, 0, 0}, 1.0f, 0, Shade(kWhite, 0.96f));
    b.Pop();
    b.AddBox({0, 0.125f, 0.142f}, {0.07f, 0.018f, 0.03f}, glm::vec4(0.75f, 0.35f, 0.35f, 1.0f));
    return b.Build();
  });
}

eng::MeshPtr EyesMesh() {
  return MeshBuilder::Cached("Runner.Eyes", [] {
    MeshBuilder b("Runner.Eyes");
    for (float side : {-1.0f, 1.0f}) {
      b.AddBox({side * 0.062f, 0.235f, 0.158f}, {0.05f, 0.062f, 0.03f}, kWhite);
      // The pupil's front face lies at z 0.176 + 0.005 = 0.181, ahead of the white's at 0.158 +
      // 0.015 = 0.173, so it is not buried in the white.
      b.AddBox({side * 0.060f, 0.228f, 0.176f}, {0.028f, 0.04f, 0.01f}, Rgb(0x2A1E1A));
      b.AddBox({side * 0.062f, 0.29f, 0.15f}, {0.062f, 0.015f, 0.022f}, Rgb(0x4A3020));
    }
    return b.Build();
  });
}

eng::MeshPtr HairMesh() {
  return MeshBuilder::Cached("Runner.Hair", [] {
    MeshBuilder b("Runner.Hair");
    b.SetFaceJitter(0.06f);
    // Tilted back so the hairline clears the brows and the back of the head is covered.
    b.Push();
    b.Translate({0, 0.23f, -0.005f});
    b.Rotate({-25.0f, 0, 0});
    b.Scale({0.195f, 0.21f, 0.195f});
    b.AddDome({0, 0, 0}, 1.0f, 3, 8, kWhite);
    b.Pop();
    // Fringe tufts pointing forwards and a little down.
    for (int i = 0; i < 5; ++i) {
      // The five tufts run from x -0.11 to 0.11, the outer ones lower and rolled outwards. For i =
      // 0, x is -0.11, y is 0.35 - 0.024 = 0.326 and the roll is 13.2 degrees; the middle tuft has
      // no roll.
      const float x = -0.11f + 0.055f * float(i);
      b.Push();
      b.Translate({x, 0.35f - 0.012f * std::abs(float(i) - 2.0f), 0.1f});
      b.Rotate({125.0f, 0, -x * 120.0f});
      b.AddCone({0, 0, 0}, 0.05f, 0.09f, 5, kWhite);
      b.Pop();
    }
    // A crown tuft for the silhouette from behind.
    b.Push();
    b.Translate({0.02f, 0.40f, -0.06f});
    b.Rotate({-35.0f, 0, -15.0f});
    b.AddCone({0, 0, 0}, 0.06f, 0.12f, 5, kWhite);
    b.Pop();
    return b.Build();
  });
}

// Gives a counter-clockwise outline that starts at the top and alternates outer and inner radius.
// Five points make ten vertices, 36 degrees apart.
std::vector<glm::vec2> Star(float outer, float inner, int points) {
  std::vector<glm::vec2> p;
  for (int i = 0; i < points * 2; ++i) {
    const float a = 3.14159265f * 0.5f + 3.14159265f * float(i) / float(points);
    const float r = (i % 2) ? inner : outer;
    p.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  return p;
}

eng::MeshPtr ShirtMesh() {
  return MeshBuilder::Cached("Runner.TShirt", [] {
    MeshBuilder b("Runner.TShirt");
    b.SetFaceJitter(0.03f);
    b.AddTaperedBox({0, -0.06f, 0}, {0.43f, 0.27f}, {0.46f, 0.26f}, 0.42f, kWhite);
    for (float side : {-1.0f, 1.0f}) b.AddBox({side * 0.255f, 0.28f, 0}, {0.13f, 0.15f, 0.19f}, kWhite);
    b.AddBox({0, 0.36f, 0.005f}, {0.17f, 0.02f, 0.15f}, Shade(kWhite, 0.8f));
    b.Push();
    // The shirt's front is about 0.132 deep at this height, so the star sits just proud of the
    // cloth instead of flush with it.
    b.Translate({0, 0.19f, 0.135f});
    b.AddExtrudedShape(Star(0.065f, 0.028f, 5), 0.012f, Shade(kWhite, 0.72f));
    b.Pop();
    return b.Build();
  });
}

eng::MeshPtr ShortsMesh() {
  return MeshBuilder::Cached("Runner.Shorts", [] {
    MeshBuilder b("Runner.Shorts");
    b.SetFaceJitter(0.03f);
    b.AddTaperedBox({0, -0.19f, 0}, {0.40f, 0.25f}, {0.41f, 0.255f}, 0.25f, kWhite);
    // These short legs belong to the "Hips" part, so they stay with the pelvis while the limbs
    // below swing on their own pivots.
    for (float side : {-1.0f, 1.0f}) b.AddBox({side * 0.105f, -0.235f, 0}, {0.17f, 0.13f, 0.22f}, kWhite);
    b.AddBox({0, 0.045f, 0}, {0.42f, 0.035f, 0.265f}, Shade(kWhite, 0.8f));
    return b.Build();
  });
}

// Centred on x = 0, so one cached mesh serves both arms. The upper end is at the origin, which is
// the shoulder pivot, so a rotation swings the arm from there. The hand reaches 0.265 + 0.055 =
// 0.32 from the middle, half of kWidth.
eng::MeshPtr ArmMesh() {
  return MeshBuilder::Cached("Runner.Arm", [] {
    MeshBuilder b("Runner.Arm");
    b.SetFaceJitter(0.03f);
    b.AddFrustum({0, -0.44f, 0}, 0.043f, 0.05f, 0.44f, 6, kWhite);
    b.Push();
    b.Translate({0, -0.48f, 0.005f});
    b.Scale({0.055f, 0.066f, 0.05f});
    b.AddSphere({0, 0, 0}, 1.0f, 0, kWhite);
    b.Pop();
    return b.Build();
  });
}

eng::MeshPtr LegMesh() {
  return MeshBuilder::Cached("Runner.Leg", [] {
    MeshBuilder b("Runner.Leg");
    b.SetFaceJitter(0.03f);
    // The tube runs from -0.64 up to -0.02 below the hip pivot; its lower end is hidden in the
    // shoe and its upper end in the shorts.
    b.AddFrustum({0, -0.64f, 0}, 0.055f, 0.068f, 0.62f, 6, kWhite);
    return b.Build();
  });
}

// Modelled in the leg pivot's space, not around the foot, so that a shoe given the same transform
// as its leg stays attached. The pivot is 0.72 above the root, which puts the sole at y = 0.
eng::MeshPtr ShoeMesh() {
  return MeshBuilder::Cached("Runner.Shoe", [] {
    MeshBuilder b("Runner.Shoe");
    b.SetFaceJitter(0.03f);
    b.AddBox({0, -0.70f, 0.035f}, {0.15f, 0.04f, 0.28f}, Shade(kWhite, 0.55f));  // sole, the floor at -0.72
    b.AddTaperedBox({0, -0.68f, 0.03f}, {0.14f, 0.25f}, {0.12f, 0.15f}, 0.1f, kWhite, {0.0f, -0.04f});
    b.AddBox({0, -0.6f, 0.055f}, {0.07f, 0.035f, 0.08f}, Shade(kWhite, 0.8f));      // laces
    b.AddBox({0, -0.585f, -0.035f}, {0.125f, 0.04f, 0.13f}, Shade(kWhite, 0.85f));  // ankle collar
    return b.Build();
  });
}

// Left-hand bones reuse the right-hand offsets with x negated, so both sides stay symmetric when
// an offset changes.
ModelNode Rig() {
  ModelNode rig = MakeNode("Rig");
  ModelNode hips = MakeNode("Hips", nullptr, {}, kHips);
  ModelNode torso = MakeNode("Torso", nullptr, {}, kTorso);
  torso.children.push_back(MakeNode("HeadPivot", nullptr, {}, kNeck));
  torso.children.push_back(MakeNode("LeftArmPivot", nullptr, {}, kShoulder * glm::vec3(-1, 1, 1)));
  torso.children.push_back(MakeNode("RightArmPivot", nullptr, {}, kShoulder));
  // The torso is moved into its parent only after its own children are in place, since the local
  // variable is spent afterwards. The same goes for the hips below.
  hips.children.push_back(std::move(torso));
  hips.children.push_back(MakeNode("LeftLegPivot", nullptr, {}, kHip * glm::vec3(-1, 1, 1)));
  hips.children.push_back(MakeNode("RightLegPivot", nullptr, {}, kHip));
  rig.children.push_back(std::move(hips));
  return rig;
}

// Adds up the offsets that Rig() nests, so a change to the hierarchy must be made in both. The
// head comes to 0.74 + 0.04 + 0.36 = 1.14. An unknown bone name gives the origin.
glm::vec3 BoneRestPosition(const std::string& bone) {
  const glm::vec3 torso = kHips + kTorso;
  if (bone == "Hips") return kHips;
  if (bone == "Torso") return torso;
  if (bone == "HeadPivot") return torso + kNeck;
  if (bone == "LeftArmPivot") return torso + kShoulder * glm::vec3(-1, 1, 1);
  if (bone == "RightArmPivot") return torso + kShoulder;
  if (bone == "LeftLegPivot") return kHips + kHip * glm::vec3(-1, 1, 1);
  if (bone == "RightLegPivot") return kHips + kHip;
  return glm::vec3(0.0f);
}

}  // namespace

const std::vector<RunnerArt::Part>& RunnerArt::Parts() {
  static const std::vector<Part> parts = {
      {"hair_v2", "Hair", "HeadPivot"},       {"Head", "Skin", "HeadPivot"},
      {"Eyes", "Eyes", "HeadPivot"},          {"t-shirt", "TShirt", "Torso"},
      {"shorts", "Shorts", "Hips"},           {"LeftArm", "Skin", "LeftArmPivot"},
      {"RightArm", "Skin", "RightArmPivot"},  {"LeftLeg", "Skin", "LeftLegPivot"},
      {"RightLeg", "Skin", "RightLegPivot"},  {"sneaker1", "Shoes", "LeftLegPivot"},
      {"sneaker2", "Shoes", "RightLegPivot"},
  };
  return parts;
}

ModelNode RunnerArt::Build() {
  ModelNode root = MakeNode("Norrik");
  for (const Part& part : Parts()) {
    eng::MeshPtr mesh;
    // The final branch catches both sneakers and also every name not listed, so a new row in
    // Parts() needs its own branch here or it comes out as a shoe.
    if (part.node == "hair_v2")
      mesh = HairMesh();
    else if (part.node == "Head")
      mesh = HeadMesh();
    else if (part.node == "Eyes")
      mesh = EyesMesh();
    else if (part.node == "t-shirt")
      mesh = ShirtMesh();
    else if (part.node == "shorts")
      mesh = ShortsMesh();
    else if (part.node == "LeftArm" || part.node == "RightArm")
      mesh = ArmMesh();
    else if (part.node == "LeftLeg" || part.node == "RightLeg")
      mesh = LegMesh();
    else
      mesh = ShoeMesh();
    root.children.push_back(MakeNode(part.node, mesh, part.material, BoneRestPosition(part.bone)));
  }
  // Added after the loop to stay the last child, behind all the mesh parts.
  root.children.push_back(Rig());
  return root;
}

}  // namespace art
