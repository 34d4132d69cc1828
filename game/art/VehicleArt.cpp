/*
 * Builds the car, tank, plane and car death effect as trees of named nodes, each pairing a mesh
 * with a material name. Every mesh function passes a key and a build lambda to
 * MeshBuilder::Cached, so a key has to stand for one shape only. Car, plane and tank face +z and
 * rest on y = 0. Doors, wheels, propeller, barrel and tracks are modelled about their own origin
 * and placed by their node's offset, while the other parts are drawn directly in vehicle space, so
 * moving a hull or shell means moving the matching offsets too.
 */
#include "game/art/VehicleArt.h"

#include <cmath>

#include "game/art/MeshBuilder.h"

namespace art {

namespace {

const glm::vec4 kWhite(1.0f);

// The cabin's footprint at a height above its base, so the window band follows its slopes.
struct Cabin {
  // The base sits on the shell's bevel, which starts at 0.46 and is 0.05 high. Changing either
  // height in CarShell means changing this y as well.
  glm::vec3 base{0.0f, 0.51f, -0.12f};
  glm::vec2 bottom{0.86f, 1.0f};
  glm::vec2 top{0.70f, 0.62f};
  float height = 0.29f;
  glm::vec2 shift{0.0f, -0.06f};
};

eng::MeshPtr CarShell() {
  return MeshBuilder::Cached("Car.Body", [] {
    MeshBuilder b("Car.Body");
    b.SetFaceJitter(0.03f);
    const Cabin c;
    b.AddBox({0, 0.30f, 0}, {0.94f, 0.32f, 1.9f}, kWhite);
    b.AddTaperedBox({0, 0.46f, 0}, {0.94f, 1.9f}, {0.88f, 1.8f}, 0.05f, kWhite);
    b.AddTaperedBox(c.base, c.bottom, c.top, c.height, kWhite, c.shift);
    return b.Build();
  });
}

eng::MeshPtr CarWindows() {
  return MeshBuilder::Cached("Car.Windows", [] {
    MeshBuilder b("Car.Windows");
    const Cabin c;
    const float h0 = 0.07f, h1 = 0.23f;
    // Interpolates the cabin's footprint at height h, then adds 0.012 so the glass stands 0.006
    // proud of each wall instead of sharing its plane. At h0 = 0.07 the width is 0.86 - 0.16 *
    // 0.07 / 0.29 + 0.012, about 0.833.
    auto size = [&](float h) { return c.bottom + (c.top - c.bottom) * (h / c.height) + glm::vec2(0.012f); };
    auto shift = [&](float h) { return c.shift * (h / c.height); };
    const glm::vec2 s0 = shift(h0), s1 = shift(h1);
    // The base already includes s0, so the taper gets only the remaining shift, s1 - s0.
    b.AddTaperedBox(c.base + glm::vec3(s0.x, h0, s0.y), size(h0), size(h1), h1 - h0, Rgb(0x9FD8F5), s1 - s0);
    return b.Build();
  });
}

// The handle sits on the outer side, so left and right are different meshes and need separate
// keys.
eng::MeshPtr CarDoor(float side) {
  const std::string key = side < 0 ? "Car.DoorLeft" : "Car.DoorRight";
  return MeshBuilder::Cached(key, [side, key] {
    MeshBuilder b(key);
    // Spans z from 0 back to -0.60, which puts the origin on the door's front edge: turning the
    // node about y swings it like a hinge.
    b.AddBox({0, 0, -0.30f}, {0.025f, 0.26f, 0.60f}, kWhite);
    b.AddBox({side * 0.018f, 0.07f, -0.5f}, {0.02f, 0.025f, 0.08f}, Shade(kWhite, 0.7f));
    return b.Build();
  });
}

eng::MeshPtr CarWheel() {
  return MeshBuilder::Cached("Car.Wheel", [] {
    MeshBuilder b("Car.Wheel");
    b.Rotate({0, 0, 90.0f});  // axle along x
    b.AddCylinder({0, 0, 0}, VehicleArt::kCarWheelRadius, 0.14f, 10, Shade(kWhite, 0.55f));
    // Slightly wider than the tyre (0.15 against 0.14), so the hub's end faces don't coincide with
    // the tyre's.
    b.AddCylinder({0, 0, 0}, 0.085f, 0.15f, 8, kWhite);
    return b.Build();
  });
}

eng::MeshPtr CarTrim() {
  return MeshBuilder::Cached("Car.Trim", [] {
    MeshBuilder b("Car.Trim");
    const glm::vec4 grey = Rgb(0x4A4A50);
    // Reaches from z 0.94 to 0.99, overlapping the shell's end at 0.95 so no gap shows.
    b.AddBox({0, 0.2f, 0.965f}, {0.96f, 0.1f, 0.05f}, grey);
    b.AddBox({0, 0.2f, -0.965f}, {0.96f, 0.1f, 0.05f}, grey);
    b.AddBox({0, 0.31f, 0.955f}, {0.3f, 0.07f, 0.02f}, Rgb(0x333338));
    for (float s : {-1.0f, 1.0f}) {
      b.AddBox({s * 0.3f, 0.38f, 0.955f}, {0.18f, 0.07f, 0.02f}, Rgb(0xFFF3B0));
      b.AddBox({s * 0.32f, 0.38f, -0.955f}, {0.16f, 0.06f, 0.02f}, Rgb(0xE03030));
      b.AddBox({s * 0.47f, 0.58f, 0.3f}, {0.07f, 0.05f, 0.06f}, grey);
    }
    return b.Build();
  });
}

eng::MeshPtr SmokeMesh() {
  return MeshBuilder::Cached("CarDeath.Smoke", [] {
    MeshBuilder b("CarDeath.Smoke");
    b.SetFaceJitter(0.08f);
    // xyz is a puff's centre and w its radius.
    const glm::vec4 puffs[] = {{0.0f, 0.45f, 0.1f, 0.35f},  {-0.28f, 0.7f, -0.1f, 0.28f},
                               {0.3f, 0.75f, 0.05f, 0.3f},  {0.05f, 1.0f, -0.05f, 0.3f},
                               {-0.1f, 1.22f, 0.1f, 0.22f}, {0.25f, 0.35f, 0.3f, 0.2f}};
    // The shade factor grows with height, from about 0.85 at y = 0.35 to 0.98 at y = 1.22.
    for (const auto& p : puffs) b.AddSphere({p.x, p.y, p.z}, p.w, 1, Shade(kWhite, 0.8f + p.y * 0.15f));
    return b.Build();
  });
}

eng::MeshPtr SparksMesh() {
  return MeshBuilder::Cached("CarDeath.Sparks", [] {
    MeshBuilder b("CarDeath.Sparks");
    for (int i = 0; i < 8; ++i) {
      // Steps of an eighth of a turn (pi / 4), so the eight sparks go once round. Radius, height
      // and tilt come from remainders of i, which looks scattered but gives the same mesh on every
      // build.
      const float a = float(i) * 0.785398f + 0.3f;
      const float r = 0.35f + 0.1f * float(i % 3);
      b.Push();
      b.Translate({r * std::cos(a), 0.4f + 0.08f * float((i * 5) % 7), 0.45f + 0.2f * std::sin(a)});
      b.Rotate({float(i * 37 % 90) - 45.0f, float(i * 53 % 180), float(i * 71 % 120) - 60.0f});
      b.AddOctahedron({0, 0, 0}, 0.03f, 0.09f, i % 2 ? Rgb(0xFFE27A) : kWhite);
      b.Pop();
    }
    return b.Build();
  });
}

// Round sections along +z.
void AddTube(MeshBuilder& b, float y, float z0, float z1, float r0, float r1, int seg, const glm::vec4& c,
             bool caps = true) {
  b.Push();
  b.Translate({0, y, z0});
  // Turns the frustum's +y axis to +z, so r0 lies at z0 and r1 at z1.
  b.Rotate({90.0f, 0, 0});
  // Applied about the tube's own axis: half a step of an eight-sided section (360 / 8 / 2).
  // Another seg would need another angle.
  b.Rotate({0, 22.5f, 0});
  b.AddFrustum({0, 0, 0}, r0, r1, z1 - z0, seg, c, caps);
  b.Pop();
}

eng::MeshPtr PlaneFuselage() {
  return MeshBuilder::Cached("Plane.Fuselage", [] {
    MeshBuilder b("Plane.Fuselage");
    b.SetFaceJitter(0.03f);
    AddTube(b, 0.55f, -1.0f, -0.3f, 0.07f, 0.22f, 8, kWhite);
    // Needs no caps, because both ends meet a neighbouring section of the same radius (0.22 and
    // 0.25).
    AddTube(b, 0.55f, -0.3f, 0.6f, 0.22f, 0.25f, 8, kWhite, false);
    AddTube(b, 0.55f, 0.6f, 0.85f, 0.25f, 0.2f, 8, Shade(kWhite, 0.85f));
    return b.Build();
  });
}

eng::MeshPtr PlaneWings() {
  return MeshBuilder::Cached("Plane.Wings", [] {
    MeshBuilder b("Plane.Wings");
    b.SetFaceJitter(0.03f);
    b.AddBox({0, 0.44f, 0.2f}, {2.0f, 0.06f, 0.45f}, kWhite);
    for (float s : {-1.0f, 1.0f})
      b.AddBox({s * 1.05f, 0.44f, 0.2f}, {0.1f, 0.06f, 0.42f}, Shade(kWhite, 0.8f));
    b.AddBox({0, 0.6f, -0.88f}, {0.9f, 0.04f, 0.25f}, kWhite);
    // Profile points are (z, y) pairs, and the thickness runs along x.
    b.AddProfileShape({{-1.05f, 0.6f}, {-0.72f, 0.6f}, {-0.95f, 0.98f}, {-1.06f, 0.98f}}, 0.04f, kWhite);
    return b.Build();
  });
}

eng::MeshPtr PlanePropeller() {
  return MeshBuilder::Cached("Plane.Propeller", [] {
    MeshBuilder b("Plane.Propeller");
    b.Push();
    b.Rotate({90.0f, 0, 0});
    b.AddCone({0, 0, 0}, 0.08f, 0.15f, 8, kWhite);
    b.Pop();
    b.Push();
    // The blades are pitched by opposite angles, so the propeller looks the same after half a turn
    // about z. Each blade starts at the axis, as its centre is half its length away.
    b.Rotate({0, 12.0f, 0});
    b.AddBox({0, 0.23f, 0.04f}, {0.07f, 0.46f, 0.02f}, Shade(kWhite, 0.8f));
    b.Pop();
    b.Push();
    b.Rotate({0, -12.0f, 0});
    b.AddBox({0, -0.23f, 0.04f}, {0.07f, 0.46f, 0.02f}, Shade(kWhite, 0.8f));
    b.Pop();
    return b.Build();
  });
}

eng::MeshPtr PlaneCanopy() {
  return MeshBuilder::Cached("Plane.Canopy", [] {
    MeshBuilder b("Plane.Canopy");
    // Translating before scaling keeps the offset unscaled. The dome's rim at y 0.72 lies inside
    // the fuselage, which hides it.
    b.Translate({0, 0.72f, 0.02f});
    b.Scale({0.17f, 0.16f, 0.3f});
    b.AddDome({0, 0, 0}, 1.0f, 2, 8, Rgb(0x9FD8F5));
    return b.Build();
  });
}

eng::MeshPtr PlaneGear() {
  return MeshBuilder::Cached("Plane.Gear", [] {
    MeshBuilder b("Plane.Gear");
    const glm::vec4 metal = Rgb(0xB9C3CC), rubber = Rgb(0x303036);
    for (float s : {-1.0f, 1.0f}) {
      b.AddBox({s * 0.3f, 0.26f, 0.28f}, {0.04f, 0.33f, 0.04f}, metal);
      b.Push();
      // The wheel's centre height equals its radius, so it touches y = 0; the tail wheel below
      // follows the same rule with 0.05.
      b.Translate({s * 0.3f, 0.09f, 0.28f});
      b.Rotate({0, 0, 90.0f});
      b.AddCylinder({0, 0, 0}, 0.09f, 0.06f, 8, rubber);
      b.Pop();
    }
    b.AddBox({0, 0.27f, -0.9f}, {0.03f, 0.4f, 0.03f}, metal);
    b.Push();
    b.Translate({0, 0.05f, -0.9f});
    b.Rotate({0, 0, 90.0f});
    b.AddCylinder({0, 0, 0}, 0.05f, 0.04f, 6, rubber);
    b.Pop();
    return b.Build();
  });
}

eng::MeshPtr TankHull() {
  return MeshBuilder::Cached("Tank.Hull", [] {
    MeshBuilder b("Tank.Hull");
    b.SetFaceJitter(0.04f);
    b.AddProfileShape(
        {{-0.85f, 0.18f}, {0.75f, 0.18f}, {0.9f, 0.36f}, {0.7f, 0.5f}, {-0.8f, 0.5f}, {-0.9f, 0.3f}}, 0.82f,
        kWhite);
    // The underside at 0.36 clears the track tops at 0.34, and the half width of 0.55 just covers
    // the tracks' outer edge at 0.545.
    b.AddBox({0, 0.375f, 0}, {1.1f, 0.03f, 1.8f}, Shade(kWhite, 0.88f));  // fenders over the tracks
    b.Push();
    b.Translate({0, 0.5f, -0.1f});
    b.Rotate({0, 22.5f, 0});
    b.AddFrustum({0, 0, 0}, 0.34f, 0.27f, 0.2f, 8, kWhite);
    b.Pop();
    b.AddCylinder({0.1f, 0.71f, -0.2f}, 0.1f, 0.03f, 8, Shade(kWhite, 0.85f));
    // Its front face is at z 0.31 and its centre at y 0.6, exactly where Tank() places the barrel
    // node.
    b.AddBox({0, 0.6f, 0.25f}, {0.22f, 0.14f, 0.12f}, Shade(kWhite, 0.85f));
    return b.Build();
  });
}

eng::MeshPtr TankBarrel() {
  return MeshBuilder::Cached("Tank.Barrel", [] {
    MeshBuilder b("Tank.Barrel");
    AddTube(b, 0.0f, 0.0f, 0.8f, 0.055f, 0.05f, 8, kWhite);
    // Starts 0.02 before the barrel's end so the two overlap.
    AddTube(b, 0.0f, 0.78f, 0.92f, 0.075f, 0.075f, 8, Shade(kWhite, 0.8f));
    return b.Build();
  });
}

eng::MeshPtr TankTrackMesh() {
  return MeshBuilder::Cached("Tank.Track", [] {
    MeshBuilder b("Tank.Track");
    b.SetFaceJitter(0.04f);
    b.AddProfileShape(
        {{-0.78f, 0.0f}, {0.78f, 0.0f}, {0.92f, 0.2f}, {0.85f, 0.34f}, {-0.85f, 0.34f}, {-0.92f, 0.2f}},
        0.15f, Shade(kWhite, 0.6f));
    for (float z : {-0.54f, -0.18f, 0.18f, 0.54f}) {
      b.Push();
      b.Translate({0, 0.14f, z});
      b.Rotate({0, 0, 90.0f});
      // A little wider than the 0.15 track, so the wheels show on both sides and one mesh serves
      // left and right.
      b.AddCylinder({0, 0, 0}, 0.11f, 0.155f, 8, kWhite);
      b.Pop();
    }
    return b.Build();
  });
}

}  // namespace

ModelNode VehicleArt::Car() {
  ModelNode body = MakeNode("Body", CarShell(), "NorrikCarDefault");
  body.children.push_back(
      MakeNode("DoorLeft", CarDoor(-1.0f), "NorrikPortiereDefault", {-0.479f, 0.30f, 0.2f}));
  body.children.push_back(
      MakeNode("DoorRight", CarDoor(1.0f), "NorrikPortiereDefault", {0.479f, 0.30f, 0.2f}));
  body.children.push_back(MakeNode("Windows", CarWindows(), "CarGlass"));
  const char* wheels[] = {"WheelFrontLeft", "WheelFrontRight", "WheelRearLeft", "WheelRearRight"};
  for (int i = 0; i < 4; ++i) {
    // Names and positions must keep the same order: odd i is the right side, i below 2 the front.
    // For i = 2 this gives x -0.44, z -0.62, the rear left wheel.
    const float x = (i % 2) ? 0.44f : -0.44f;
    const float z = i < 2 ? 0.6f : -0.62f;
    body.children.push_back(MakeNode(wheels[i], CarWheel(), "Tire", {x, kCarWheelRadius, z}));
  }
  body.children.push_back(MakeNode("Trim", CarTrim(), "Painted"));
  ModelNode root = MakeNode("Car");
  // Body is moved in only once its children are attached; later changes to the local would not
  // reach the tree.
  root.children.push_back(std::move(body));
  return root;
}

ModelNode VehicleArt::CarDeathEffect() {
  ModelNode root = MakeNode("CarDeathEffect");
  root.children.push_back(MakeNode("Smoke", SmokeMesh(), "Smoke"));
  root.children.push_back(MakeNode("Sparks", SparksMesh(), "Spark"));
  return root;
}

ModelNode VehicleArt::Plane() {
  ModelNode root = MakeNode("Plane", PlaneFuselage(), "PlaneBody");
  root.children.push_back(MakeNode("Wings", PlaneWings(), "PlaneWing"));
  // Lies on the fuselage axis (y 0.55), just ahead of the nose at z 0.85, so spinning the node
  // about z turns it in place.
  root.children.push_back(MakeNode("Propeller", PlanePropeller(), "Metal", {0, 0.55f, 0.86f}));
  root.children.push_back(MakeNode("Canopy", PlaneCanopy(), "CarGlass"));
  root.children.push_back(MakeNode("Gear", PlaneGear(), "Painted"));
  return root;
}

ModelNode VehicleArt::Tank() {
  ModelNode root = MakeNode("Tank");
  root.children.push_back(MakeNode("Hull", TankHull(), "TankBody"));
  // The origin is the barrel's rear end, so tilting this node pivots it at the mount on the
  // turret.
  root.children.push_back(MakeNode("Barrel", TankBarrel(), "Metal", {0, 0.6f, 0.31f}));
  root.children.push_back(MakeNode("TrackLeft", TankTrackMesh(), "TankTrack", {-0.47f, 0, 0}));
  root.children.push_back(MakeNode("TrackRight", TankTrackMesh(), "TankTrack", {0.47f, 0, 0}));
  return root;
}

}  // namespace art
