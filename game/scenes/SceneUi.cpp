/*
 * Puts together small UI pieces from the engine's node, paint and label helpers, and reads text
 * files from the assets. The builders create a node under the given parent first and then attach
 * components to it. Radii, inner sizes and the coin's letter are worked out from the size passed
 * in, so a piece keeps its proportions at another scale.
 */
#include "game/scenes/SceneUi.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/io/Assets.h"
#include "engine/io/FileRead.h"
#include "engine/ui/RectTransform.h"

namespace game::sceneui {

namespace {
const glm::vec4 kCoinGold{0.93f, 0.64f, 0.10f, 1.0f};
const glm::vec4 kCoinFace{1.00f, 0.82f, 0.24f, 1.0f};
}  // namespace

eng::Text* TextAt(eng::World& w, const std::string& name, eng::GameObject* parent, glm::vec2 anchor,
                  glm::vec2 pos, glm::vec2 size, const std::string& text, float fontSize, glm::vec4 color,
                  bool bold, eng::TextAlign align) {
  return Label(Node(w, name, parent, anchor, pos, size), text, fontSize, color, bold, align);
}

eng::Button* MakeButton(eng::World& w, const std::string& name, eng::GameObject* parent, glm::vec2 anchor,
                        glm::vec2 pos, glm::vec2 size, glm::vec4 color, const std::string& caption,
                        float fontSize, glm::vec4 textColor, eng::Text** captionOut) {
  eng::GameObject* o = Node(w, name, parent, anchor, pos, size);
  // Half the shorter side as radius rounds the ends fully: a 200 by 60 button gets 30.
  Paint(o, color, std::min(size.x, size.y) * 0.5f, true);
  auto* b = o->AddComponent<eng::Button>();
  eng::Text* t = Label(Stretched(w, "Caption", o), caption, fontSize, textColor);
  if (captionOut) *captionOut = t;
  return b;
}

void CoinIcon(eng::World& w, eng::GameObject* parent, glm::vec2 pos, float d) {
  // With d = 100 the rim is 100 wide, the face 78 with radius 39, leaving a ring of 11, and the
  // letter 56.
  Paint(Node(w, "CoinRim", parent, {0.5f, 0.5f}, pos, {d, d}), kCoinGold, d * 0.5f);
  Paint(Node(w, "CoinFace", parent, {0.5f, 0.5f}, pos, {d * 0.78f, d * 0.78f}), kCoinFace, d * 0.39f);
  TextAt(w, "CoinMark", parent, {0.5f, 0.5f}, pos, {d, d}, "D", d * 0.56f, kCoinGold);
}

std::string LoadTextAsset(eng::World& w, const std::string& relative) {
  std::string text;
  if (!eng::ReadTextAsset(eng::AssetPath(relative), text)) {
    w.log.Info("Text missing: " + relative);
    return {};
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // "Hi\r\n\r\n" comes back as "Hi"; line breaks inside the text stay.
  return text;
}

}  // namespace game::sceneui
