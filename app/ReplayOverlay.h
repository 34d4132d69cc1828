#pragma once
#include <algorithm>
#include <functional>

#include <glm/glm.hpp>

#include "engine/render/RenderFrame.h"

namespace app {

// What a played-back run draws over its interface: a bar of its progress along the bottom of the recorded
// screen, then every interface command scaled from the recorded screen to the one it is shown on (the run
// always sees the screen it was recorded on). `fraction` says how much of the run has been played.
inline std::function<void(eng::RenderFrame&)> ReplayOverlay(glm::vec2 recorded, glm::ivec2 shown,
                                                            glm::vec4 barColour,
                                                            std::function<float()> fraction) {
  return [=](eng::RenderFrame& frame) {
    const float w = recorded.x, h = recorded.y;
    eng::UiCommand bar;
    bar.image.rect = {0.0f, h - h * 0.012f, w, h * 0.012f};
    bar.image.color = {0.0f, 0.0f, 0.0f, 0.5f};
    frame.ui.push_back(bar);
    bar.image.rect.z = w * std::clamp(fraction(), 0.0f, 1.0f);
    bar.image.color = barColour;
    frame.ui.push_back(bar);
    const float sx = float(shown.x) / std::max(1.0f, w), sy = float(shown.y) / std::max(1.0f, h);
    for (eng::UiCommand& cmd : frame.ui) {
      glm::vec4& rect = cmd.kind == eng::UiCommand::Kind::Image ? cmd.image.rect : cmd.text.rect;
      rect *= glm::vec4(sx, sy, sx, sy);
      if (cmd.kind == eng::UiCommand::Kind::Text) cmd.text.size *= sy;
    }
  };
}

}  // namespace app
