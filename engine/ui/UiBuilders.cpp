/*
 * Creates interface objects and fills in their components. Node and Stretched make the object with
 * its layout; Paint and Label then add an image or text to an object that already exists and
 * return the component for further changes.
 */
#include "engine/ui/UiBuilders.h"

#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"

namespace eng::ui {

GameObject* Node(World& w, const std::string& name, GameObject* parent, glm::vec2 anchor, glm::vec2 pos,
                 glm::vec2 size, glm::vec2 pivot) {
  GameObject* o = w.CreateObject(name, parent ? &parent->transform : nullptr);
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchor = anchor;
  rt->pivot = pivot;
  rt->size = size;
  o->transform.localPosition = {pos.x, pos.y, 0.0f};
  return o;
}

GameObject* Stretched(World& w, const std::string& name, GameObject* parent) {
  GameObject* o = w.CreateObject(name, parent ? &parent->transform : nullptr);
  // Size and anchor go unused while stretch is on, and the default zero insets make it cover the
  // whole parent.
  o->AddComponent<RectTransform>()->stretch = true;
  return o;
}

Image* Paint(GameObject* o, glm::vec4 color, float cornerRadius, bool raycast) {
  auto* img = o->AddComponent<Image>();
  img->color = color;
  img->cornerRadius = cornerRadius;
  // One of the flags the event system checks when it looks for the element under a pointer.
  img->raycastTarget = raycast;
  return img;
}

Text* Label(GameObject* o, const std::string& text, float fontSize, glm::vec4 color, bool bold,
            TextAlign align) {
  auto* t = o->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->bold = bold;
  t->align = align;
  return t;
}

}  // namespace eng::ui
