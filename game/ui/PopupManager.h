#pragma once
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Prefab.h"

namespace eng {
class GameObject;
class World;
}  // namespace eng

namespace game {

class UIManager;

// Makes message popups from one template and puts them in front of everything on the canvas of the panel
// that asks. Sits on "PopupManager". Template layout by child index of its root: 2 the title text, 3 the
// message text, last an image (inactive in the template) for an optional picture.
class PopupManager : public eng::Component {
 public:
  eng::PrefabPtr popupTemplate;
  eng::Handle<UIManager> uiManager;  // scene-set; not used by code

  // A new popup on `canvas`, drawn in front of the canvas's other children. `picture` names an image
  // (asset path, as images name pictures); it shows at its size in pixels.
  void CreatePopup(const std::string& title, const std::string& message, eng::GameObject* canvas,
                   glm::vec4 titleColor, const std::optional<std::string>& picture = std::nullopt);

  // The object carrying the canvas that `panel` is drawn on (the panel itself when it is a canvas).
  static eng::GameObject* CanvasOf(eng::GameObject* panel);

  struct OpenPopup {
    eng::GameObject* object;
    std::string title, message;
    std::optional<std::string> picture;
  };
  // Every open popup in the world, the one in front first.
  static std::vector<OpenPopup> OpenPopups(const eng::World& world);
};

}  // namespace game
