#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace eng {

// Lays its children out row by row from the top-left corner of its rectangle, `columns` to a row, each
// sized `cellSize`. Children that are inactive or about to be destroyed take no cell.
class GridLayoutGroup : public Component {
 public:
  glm::vec2 cellSize{400.0f, 400.0f};  // canvas units
  glm::vec2 spacing{15.0f, 15.0f};     // between cells
  glm::vec4 padding{0.0f};             // left, bottom, right, top
  int columns = 2;

  void LateUpdate() override { Arrange(); }
  void Arrange();
};

}  // namespace eng
