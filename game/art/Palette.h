#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/render/Mesh.h"

namespace art {

// The game's one flat-shaded palette. Each name has one shared material for the whole process, so
// code that changes a material (fades, paint jobs) must work on a copy.
// "Painted" is plain white for meshes that carry their colours as vertex colours.
// An unknown name gives a magenta material of that name (also shared), and logs nothing.
eng::MaterialPtr PaletteMaterial(const std::string& name);
bool HasPaletteMaterial(const std::string& name);
// The colour a palette name is defined with (magenta for unknown names), for baking vertex colours.
glm::vec4 PaletteColor(const std::string& name);
std::vector<std::string> PaletteNames();  // in definition order

}  // namespace art
