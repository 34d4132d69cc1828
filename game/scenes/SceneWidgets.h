/*
 * Header-only helpers that create UI objects and fill in their components. Node and Stretched make
 * the object with its rectangle, Paint and Label add one visible component to an object that
 * exists already, and PillButton chains them. Because they are inline, several source files can
 * include them.
 */
#pragma once
#include <glm/glm.hpp>
#include <string>

#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

// Small UI builders shared by the popup and store builders: a node with a rectangle, a paint, a label.
namespace game::widgets {

// The parent is dereferenced at once, so it must not be null; position comes before size here and
// the anchor defaults to the centre.
inline eng::GameObject* Node(eng::World& w, const std::string& name, eng::GameObject* parent, glm::vec2 pos,
                             glm::vec2 size, glm::vec2 anchor = {0.5f, 0.5f}) {
  eng::GameObject* o = w.CreateObject(name, &parent->transform);
  auto* rt = o->AddComponent<eng::RectTransform>();
  rt->size = size;
  rt->anchor = anchor;
  o->transform.localPosition = {pos.x, pos.y, 0.0f};
  return o;
}

// For children that follow their parent's rectangle: no size or position is set, only the insets,
// which default to zero.
inline eng::GameObject* Stretched(eng::World& w, const std::string& name, eng::GameObject* parent,
                                  glm::vec4 insets = glm::vec4(0.0f)) {
  eng::GameObject* o = w.CreateObject(name, &parent->transform);
  auto* rt = o->AddComponent<eng::RectTransform>();
  rt->stretch = true;
  rt->insets = insets;
  return o;
}

inline eng::Image* Paint(eng::GameObject* o, glm::vec4 color, float cornerRadius = 0.0f,
                         bool raycast = true) {
  auto* img = o->AddComponent<eng::Image>();
  img->color = color;
  img->cornerRadius = cornerRadius;
  // On unless the caller passes false.
  img->raycastTarget = raycast;
  return img;
}

inline eng::Text* Label(eng::GameObject* o, const std::string& text, float fontSize, glm::vec4 color,
                        bool bold = true) {
  auto* t = o->AddComponent<eng::Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->bold = bold;
  return t;
}

// A rounded button with its caption as a child text ("Caption").
inline eng::Button* PillButton(eng::World& w, const std::string& name, eng::GameObject* parent, glm::vec2 pos,
                               glm::vec2 size, glm::vec4 color, const std::string& caption, float fontSize,
                               glm::vec4 textColor, eng::Text** captionOut = nullptr) {
  eng::GameObject* o = Node(w, name, parent, pos, size);
  // A 120 by 40 button gets a radius of 20, so its short ends are half circles.
  Paint(o, color, std::min(size.x, size.y) * 0.5f);
  auto* b = o->AddComponent<eng::Button>();
  eng::Text* t = Label(Stretched(w, "Caption", o), caption, fontSize, textColor);
  // Callers that never change the caption can leave the pointer null.
  if (captionOut) *captionOut = t;
  return b;
}

}  // namespace game::widgets
