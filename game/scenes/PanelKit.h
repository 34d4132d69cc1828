#pragma once
#include <glm/glm.hpp>
#include <string>

#include "engine/ui/Widgets.h"

namespace eng {
class GameObject;
class World;
}  // namespace eng

// Small builders of interface elements, shared by the scene builders of the shop's panels.
namespace game::kit {

// A rectangle element under `parent`: anchored in the parent, offset by `pos` to its pivot.
eng::GameObject* Node(eng::World& w, const std::string& name, eng::GameObject* parent, glm::vec2 anchor,
                      glm::vec2 pos, glm::vec2 size, glm::vec2 pivot = {0.5f, 0.5f});
// An element that fills its parent.
eng::GameObject* Stretched(eng::World& w, const std::string& name, eng::GameObject* parent);
// A coloured (rounded) rectangle; decoration lets pointers through unless `raycast`.
eng::Image* Paint(eng::GameObject* o, glm::vec4 color, float cornerRadius = 0.0f, bool raycast = false);
eng::Text* Label(eng::GameObject* o, const std::string& text, float fontSize, glm::vec4 color,
                 bool bold = true, eng::TextAlign align = eng::TextAlign::Center);
eng::Text* TextAt(eng::World& w, const std::string& name, eng::GameObject* parent, glm::vec2 anchor,
                  glm::vec2 pos, glm::vec2 size, const std::string& text, float fontSize, glm::vec4 color,
                  bool bold = true);
// A rounded button with its caption as child 0.
eng::Button* MakeButton(eng::World& w, const std::string& name, eng::GameObject* parent, glm::vec2 anchor,
                        glm::vec2 pos, glm::vec2 size, glm::vec4 color, const std::string& caption,
                        float fontSize, glm::vec4 textColor, eng::Text** captionOut = nullptr);
// A gold coin drawn from discs, centred on `pos`.
void CoinIcon(eng::World& w, eng::GameObject* parent, glm::vec2 pos, float diameter);

}  // namespace game::kit
