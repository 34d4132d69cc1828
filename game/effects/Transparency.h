#pragma once
#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace game {

// See-through look of one part (water surfaces, a gem's crystal). The part keeps the shared palette
// material it was built with for whichever state that material already is, and a lazily made
// instance of its own for the other one, so a fade never leaks into every other user of the colour.
class Transparency : public eng::Component {
 public:
  static constexpr float kAlpha = 0.55f;  // alpha of a see-through instance of an opaque material

  bool transparent = true;

  // Puts the MeshRenderer's material in the state `transparent` asks for.
  void Apply();

  void Awake() override { Apply(); }

 private:
  eng::MaterialPtr shared_;    // the material the part was built with
  eng::MaterialPtr instance_;  // the shared one turned to the other state
};

}  // namespace game
