#pragma once
#include <glm/glm.hpp>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"

namespace eng {
class World;
}

// The smallest builders of interface elements: a placed rectangle, one that fills its parent, a colour and
// a text on an element. The game's scene builders and the platform's own screens build with these.
namespace eng::ui {

// An element at `pos` from the `anchor` point of its parent's rectangle (no parent: the screen's).
GameObject* Node(World& w, const std::string& name, GameObject* parent, glm::vec2 anchor, glm::vec2 pos,
                 glm::vec2 size, glm::vec2 pivot = {0.5f, 0.5f});
// An element filling its parent.
GameObject* Stretched(World& w, const std::string& name, GameObject* parent);
// A flat or rounded colour; decoration lets the pointer through unless `raycast`.
Image* Paint(GameObject* o, glm::vec4 color, float cornerRadius = 0.0f, bool raycast = false);
Text* Label(GameObject* o, const std::string& text, float fontSize, glm::vec4 color, bool bold = true,
            TextAlign align = TextAlign::Center);

}  // namespace eng::ui
