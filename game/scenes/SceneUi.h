#pragma once
#include <glm/glm.hpp>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/UiBuilders.h"
#include "engine/ui/Widgets.h"

namespace eng {
class World;
}

// Builders of UI elements, the engine's and the game's own, shared by the scene parts of the shop, the services and the shell.
namespace game::sceneui {

using eng::ui::Label;
using eng::ui::Node;
using eng::ui::Paint;
using eng::ui::Stretched;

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
