#pragma once
#include <string>
#include <vector>

#include "game/art/ModelNode.h"

namespace art {

// Norrik, the runner: 1.63 tall, 0.64 across the hands, feet on y = 0, facing +z (his left is -x).
//
// The body parts are the root's direct children, in this order, each with one mesh and one material,
// and the pose rig is the last child. The locker dresses parts by exact child name and stores the
// materials of "every child but the last", as it would on a skinned model whose armature is the
// last child; the shop items' part names are "sneaker1", "t-shirt", "shorts" and "hair_v2".
//
//   idx node        material  bone
//    0  "hair_v2"   Hair      HeadPivot
//    1  "Head"      Skin      HeadPivot   (neck, ears, nose, mouth)
//    2  "Eyes"      Eyes      HeadPivot   (whites, pupils, brows as vertex colours)
//    3  "t-shirt"   TShirt    Torso       (with cap sleeves)
//    4  "shorts"    Shorts    Hips
//    5  "LeftArm"   Skin      LeftArmPivot
//    6  "RightArm"  Skin      RightArmPivot
//    7  "LeftLeg"   Skin      LeftLegPivot
//    8  "RightLeg"  Skin      RightLegPivot
//    9  "sneaker1"  Shoes     LeftLegPivot  (left shoe)
//   10  "sneaker2"  Shoes     RightLegPivot (right shoe)
//   11  "Rig"       no mesh
//
// Rig (rest positions in parent space; every rotation 0):
//   "Rig" (0,0,0)
//     "Hips" (0, 0.74, 0)                      slide: rotate x negative (lean back) and lower it
//       "Torso" (0, 0.04, 0)
//         "HeadPivot" (0, 0.36, 0)             the neck, root (0, 1.14, 0)
//         "LeftArmPivot"  (-0.265, 0.30, 0)    shoulders, root (+-0.265, 1.08, 0); arms hang along -y
//         "RightArmPivot" ( 0.265, 0.30, 0)
//       "LeftLegPivot"  (-0.11, -0.02, 0)      hips, root (+-0.11, 0.72, 0); legs hang along -y
//       "RightLegPivot" ( 0.11, -0.02, 0)
// Rotating a pivot about +x swings its limb backwards (feet/hands go to -z); about -x forwards.
//
// Each part's mesh is modelled in its bone's space and the part sits at its bone's rest position,
// so the model is right with no pose driver. A pose driver turns the bones and then sets, for each
// part, local position/rotation = the product of the transforms from "Rig" down to its bone.
class RunnerArt {
 public:
  struct Part {
    std::string node;
    std::string material;
    std::string bone;
  };

  static constexpr float kHeight = 1.63f;  // soles to the crown tuft
  static constexpr float kWidth = 0.64f;   // across the hands
  static constexpr float kDepth = 0.4f;    // hair at the back to the shoe tips

  static ModelNode Build();
  // The mesh parts, in child order (children 0 to 10).
  static const std::vector<Part>& Parts();
  static const char* RigName() { return "Rig"; }
};

}  // namespace art
