#pragma once
#include <glm/glm.hpp>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"

namespace eng {
class World;
}

// Small builders of UI elements shared by the scene parts of the shop, the services and the shell.
namespace game::sceneui {

// An element at `pos` from the `anchor` point of its parent's rectangle.
eng::GameObject* Node(eng::World& w, const std::string& name, eng::GameObject* parent, glm::vec2 anchor,
                      glm::vec2 pos, glm::vec2 size, glm::vec2 pivot = {0.5f, 0.5f});
// An element filling its parent.
eng::GameObject* Stretched(eng::World& w, const std::string& name, eng::GameObject* parent);
// A flat or rounded colour; decoration lets the pointer through unless `raycast`.
eng::Image* Paint(eng::GameObject* o, glm::vec4 color, float cornerRadius = 0.0f, bool raycast = false);
eng::Text* Label(eng::GameObject* o, const std::string& text, float fontSize, glm::vec4 color, bool bold = true,
                 eng::TextAlign align = eng::TextAlign::Center);
eng::Text* TextAt(eng::World& w, const std::string& name, eng::GameObject* parent, glm::vec2 anchor,
                  glm::vec2 pos, glm::vec2 size, const std::string& text, float fontSize, glm::vec4 color,
                  bool bold = true, eng::TextAlign align = eng::TextAlign::Center);
// A rounded coloured button with its caption as a child text ("Caption").
eng::Button* MakeButton(eng::World& w, const std::string& name, eng::GameObject* parent, glm::vec2 anchor,
                        glm::vec2 pos, glm::vec2 size, glm::vec4 color, const std::string& caption,
                        float fontSize, glm::vec4 textColor, eng::Text** captionOut = nullptr);
// The game's coin, "D" on gold, centred at `pos`.
void CoinIcon(eng::World& w, eng::GameObject* parent, glm::vec2 pos, float diameter);
// The text of an asset file (e.g. "Text/terms_en.txt"); empty and a log line when it cannot be read.
std::string LoadTextAsset(eng::World& w, const std::string& relative);

}  // namespace game::sceneui
