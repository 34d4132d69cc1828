#pragma once
#include "game/art/ModelNode.h"

namespace art {

// The runner's three vehicle forms: facing +z, wheels/tracks on y = 0, at most 1.1 wide except the
// plane's wings.
class VehicleArt {
 public:
  // 1.03 wide at the wheels, 0.8 tall, 1.98 long with bumpers. Root "Car" -> child 0 "Body" (mesh: the
  // painted shell, "NorrikCarDefault"):
  //   0 "DoorLeft", 1 "DoorRight"  ("NorrikPortiereDefault"; each node sits on its door's front hinge)
  //   2 "Windows"                  ("CarGlass")
  //   3 "WheelFrontLeft", 4 "WheelFrontRight", 5 "WheelRearLeft", 6 "WheelRearRight"
  //                                ("Tire"; each node at its axle centre, radius 0.17, spin about x)
  //   7 "Trim"                     ("Painted": bumpers, lights, grille, mirrors)
  // The locker paints "Body" and the two doors; the car form object should hold this root as its
  // child 0 and the death effect as child 1.
  static ModelNode Car();
  // Smoke puffs and sparks, about 1.15 wide, from y 0.1 to 1.45, leaning towards +z. Root "CarDeathEffect" ->
  // 0 "Smoke", 1 "Sparks".
  static ModelNode CarDeathEffect();
  // Propeller plane, 2.2 wide at the wings, 2.07 long, 1.0 tall (the wheels on y = 0). The root "Plane"
  // carries the fuselage
  // ("PlaneBody", the painted part) -> 0 "Wings" ("PlaneWing"), 1 "Propeller" ("Metal"; node at the
  // hub, spin about z), 2 "Canopy" ("CarGlass"), 3 "Gear" ("Painted").
  static ModelNode Plane();
  // 1.1 wide, 0.72 tall, 2.15 long with the barrel. Root "Tank" -> 0 "Hull" (hull and turret,
  // "TankBody", the painted part), 1 "Barrel" ("Metal"; node at the mantlet, points +z),
  // 2 "TrackLeft", 3 "TrackRight" ("TankTrack").
  static ModelNode Tank();

  static constexpr float kCarWheelRadius = 0.17f;
};

}  // namespace art
