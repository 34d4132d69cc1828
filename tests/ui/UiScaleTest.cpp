#include <gtest/gtest.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTree.h"
#include "engine/ui/Widgets.h"

namespace {

// A scaled element shrinks about its pivot, and everything it holds shrinks with it.
TEST(UiScale, LocalScaleShrinksTheElementAndItsChildrenAboutThePivot) {
  auto prefs = eng::MakeMemoryStore();
  eng::Engine engine(1, prefs.get());
  eng::World& w = engine.world();
  eng::GameObject* canvas = w.CreateObject("Canvas");
  canvas->AddComponent<eng::Canvas>();
  eng::GameObject* panel = w.CreateObject("Panel", &canvas->transform);
  panel->AddComponent<eng::RectTransform>()->size = {400.0f, 200.0f};  // centred: 340..740, 860..1060
  panel->transform.localScale = {0.5f, 0.5f, 1.0f};
  eng::GameObject* child = w.CreateObject("Child", &panel->transform);
  auto* rt = child->AddComponent<eng::RectTransform>();
  rt->size = {100.0f, 40.0f};
  rt->anchor = {0.0f, 1.0f};
  rt->pivot = {0.0f, 1.0f};
  child->transform.localPosition = {20.0f, -20.0f, 0.0f};
  child->AddComponent<eng::Text>()->fontSize = 40.0f;

  const glm::vec2 screen{1080.0f, 1920.0f};
  eng::Rect p, c;
  ASSERT_TRUE(eng::ResolveRect(panel, screen, p));
  ASSERT_TRUE(eng::ResolveRect(child, screen, c));
  EXPECT_FLOAT_EQ(p.x, 440.0f);
  EXPECT_FLOAT_EQ(p.w, 200.0f);
  EXPECT_FLOAT_EQ(p.y, 910.0f);
  EXPECT_FLOAT_EQ(c.x, 450.0f);         // 10 in from the panel's left edge
  EXPECT_FLOAT_EQ(c.y + c.h, 1000.0f);  // 10 down from its top
  EXPECT_FLOAT_EQ(c.w, 50.0f);

  // The tree walk agrees and carries the scale for text.
  std::vector<eng::UiNode> nodes;
  eng::WalkUi(w, screen, nodes);
  const eng::UiNode* node = nullptr;
  for (const eng::UiNode& n : nodes)
    if (n.object == child) node = &n;
  ASSERT_NE(node, nullptr);
  EXPECT_FLOAT_EQ(node->rect.x, c.x);
  EXPECT_FLOAT_EQ(node->uiScale.y, 0.5f);

  // At scale 0 nothing is left to hit.
  panel->transform.localScale = glm::vec3(0.0f);
  ASSERT_TRUE(eng::ResolveRect(child, screen, c));
  EXPECT_EQ(c.w, 0.0f);
}

}  // namespace
