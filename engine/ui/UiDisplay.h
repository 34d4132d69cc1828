#pragma once

namespace eng {

// How the interface is drawn for this session's player, held by the world (`World::Owned<UiDisplay>()`).
struct UiDisplay {
  // Every text is drawn this much larger; above 1 a text is also lowered until its lines fit its box.
  float textScale = 1.0f;
};

}  // namespace eng
