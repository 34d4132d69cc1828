#pragma once
#include <glm/glm.hpp>

namespace game {

// The interface's shared colours, used by every scene builder. A colour only one panel uses stays with
// that panel's builder.
inline constexpr glm::vec4 kSunny{1.00f, 0.82f, 0.24f, 1.0f};      // main buttons, highlights
inline constexpr glm::vec4 kTurquoise{0.16f, 0.76f, 0.71f, 1.0f};  // secondary buttons
inline constexpr glm::vec4 kCoral{1.00f, 0.42f, 0.42f, 1.0f};      // warnings, prices short of coins
inline constexpr glm::vec4 kInk{0.13f, 0.14f, 0.22f, 1.0f};        // text on light buttons
inline constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr glm::vec4 kShadow{0.10f, 0.08f, 0.20f, 0.55f};  // drop shadows under titles and buttons
inline constexpr glm::vec4 kWell{0.06f, 0.08f, 0.16f, 1.0f};     // sunken fields: text wells, switch wells
// The on/off switches of the settings and the access page.
inline constexpr glm::vec4 kSwitchTrack{0.30f, 0.33f, 0.45f, 1.0f};
inline constexpr glm::vec4 kSwitchOffKnob{0.62f, 0.64f, 0.72f, 1.0f};
inline constexpr glm::vec4 kSwitchOnKnob{0.30f, 0.85f, 0.45f, 1.0f};

}  // namespace game
