#include "app/ScreenMirror.h"

#include <algorithm>
#include <cctype>

#include "app/Snapshot.h"
#include "engine/ui/UiTree.h"
#include "engine/ui/Widgets.h"

namespace app {

namespace {

constexpr size_t kMaxAnnounced = 600;  // bytes of the panel's texts in one announcement

bool IsUnder(const eng::GameObject* o, const eng::GameObject* ancestor) {
  for (const eng::Transform* t = o ? &o->transform : nullptr; t; t = t->parent())
    if (t->gameObject() == ancestor) return true;
  return false;
}

std::string WithoutTail(std::string name) {
  for (const std::string tail : {"Button", "Toggle"})
    if (name.size() > tail.size() && name.ends_with(tail)) name.resize(name.size() - tail.size());
  return name;
}

// "SettingsCloseButton" -> "Settings close".
std::string Words(const std::string& name) {
  const std::string base = WithoutTail(name);
  std::string out;
  for (size_t i = 0; i < base.size(); ++i) {
    const auto c = static_cast<unsigned char>(base[i]);
    if (i > 0 && std::isupper(c) && !std::isupper(static_cast<unsigned char>(base[i - 1])))
      out += ' ', out += char(std::tolower(c));
    else
      out += char(c);
  }
  return out;
}

std::string Trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \n\t"), b = s.find_last_not_of(" \n\t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

const char* PanelWords(const std::string& panel) {
  if (panel == "menu") return "Menu";
  if (panel == "running") return "Running";
  if (panel == "pause") return "Paused";
  if (panel == "death") return "Run over";
  if (panel == "store") return "Skins";
  if (panel == "locker") return "Locker";
  if (panel == "shop") return "Shop";
  return "";
}

}  // namespace

// A button a finger could press: active, interactable, and what a press at its middle lands on is the button
// itself or a part of it.
std::vector<ScreenMirror::Reachable> ScreenMirror::ReachableButtons() {
  eng::EventSystem& events = engine_.events();
  std::vector<eng::UiNode> nodes;
  eng::WalkUi(engine_.world(), events.screenSize(), nodes);
  std::vector<Reachable> out;
  for (const eng::UiNode& n : nodes) {
    auto* b = n.object->GetComponent<eng::Button>();
    if (!b || !b->isActiveAndEnabled() || !b->interactable || n.rect.w <= 0 || n.rect.h <= 0) continue;
    if (n.clipped && !n.clip.Contains(n.rect.center())) {
      // Scrolled out of its view: there to press when the view itself is in reach.
      eng::ScrollRect* view = nullptr;
      for (const eng::Transform* t = n.object->transform.parent(); t && !view; t = t->parent())
        view = t->gameObject()->GetComponent<eng::ScrollRect>();
      if (view && IsUnder(events.Hit(events.ToScreen(n.clip.center())), view->gameObject()))
        out.push_back({b, n.rect, view, n.clip});
      continue;
    }
    if (!IsUnder(events.Hit(events.ToScreen(n.rect.center())), n.object)) continue;
    out.push_back({b, n.rect, nullptr, n.clip});
  }
  return out;
}

// The button's own caption; else the caption beside it ("MusicToggle" is read by "MusicCaption"), with a
// switch's state; else its name in words.
std::string ScreenMirror::Label(const eng::Button& b) const {
  const eng::GameObject* o = b.gameObject();
  std::string label;
  for (const eng::Transform* c : o->transform.children())
    if (const auto* t = c->gameObject()->GetComponent<eng::Text>(); t && t->isActiveAndEnabled())
      if (label = Trimmed(t->text); !label.empty()) return label;
  const std::string base = WithoutTail(o->name);
  if (const eng::Transform* parent = o->transform.parent())
    for (const eng::Transform* c : parent->children())
      if (c->gameObject()->name == base + "Caption")
        if (const auto* t = c->gameObject()->GetComponent<eng::Text>()) label = Trimmed(t->text);
  if (label.empty()) label = Words(o->name);
  // A switch: a slider's value, or the knob ("Handle") at the on end.
  if (const auto* s = o->GetComponent<eng::Slider>()) return label + (s->value > 0.5f ? ", on" : ", off");
  for (const eng::Transform* c : o->transform.children())
    if (c->gameObject()->name == "Handle") return label + (c->localPosition.x > 0.0f ? ", on" : ", off");
  return label;
}

nlohmann::ordered_json ScreenMirror::Describe() {
  eng::World& world = engine_.world();
  eng::EventSystem& events = engine_.events();
  const std::string panel = ActivePanel(world);
  nlohmann::ordered_json buttons = nlohmann::ordered_json::array();
  const std::vector<Reachable> reachable = ReachableButtons();
  for (const Reachable& r : reachable) {
    // One scrolled out of its view is shown at the view's edge it lies beyond.
    eng::Rect shown = r.rect;
    if (r.scrolledOut) {
      shown.y = std::clamp(shown.y, r.clip.y, r.clip.y + r.clip.h - std::min(shown.h, r.clip.h));
      shown.h = std::min(shown.h, r.clip.h);
    }
    const glm::vec2 topLeft = events.ToScreen({shown.x, shown.y + shown.h});
    const glm::vec2 bottomRight = events.ToScreen({shown.x + shown.w, shown.y});
    buttons.push_back({{"name", r.button->gameObject()->name},
                       {"label", Label(*r.button)},
                       {"x", topLeft.x},
                       {"y", topLeft.y},
                       {"width", bottomRight.x - topLeft.x},
                       {"height", bottomRight.y - topLeft.y}});
  }
  // What is shown is told by the panel and the first button a finger could press (a popup in front brings
  // its own); a change of either is announced with the texts in sight: the panel's name, then each text
  // that is drawn over what lies under its middle and is no button's caption.
  const std::string shown =
      panel + "|" + (reachable.empty() ? "" : reachable.front().button->gameObject()->name);
  if (shown != shown_) {
    shown_ = shown;
    std::vector<eng::UiNode> nodes;
    eng::WalkUi(world, events.screenSize(), nodes);
    std::string text = PanelWords(panel);
    for (size_t i = 0; i < nodes.size() && text.size() < kMaxAnnounced; ++i) {
      const auto* t = nodes[i].object->GetComponent<eng::Text>();
      if (!t || !t->isActiveAndEnabled() || nodes[i].rect.w <= 0 || nodes[i].rect.h <= 0) continue;
      const std::string words = Trimmed(t->text);
      if (words.empty() || words.size() > 200) continue;  // long pages are read by scrolling, not announced
      if (nodes[i].clipped && !nodes[i].clip.Contains(nodes[i].rect.center())) continue;
      const eng::Transform* parent = nodes[i].object->transform.parent();
      if (parent && parent->gameObject()->GetComponent<eng::Button>()) continue;
      if (nodes[i].object->name.ends_with("Shadow") || nodes[i].object->name == "Shadow") continue;
      const eng::GameObject* top = events.Hit(events.ToScreen(nodes[i].rect.center()));
      bool drawnOver = !top || IsUnder(nodes[i].object, top);
      for (size_t j = 0; j < i && !drawnOver; ++j) drawnOver = nodes[j].object == top;
      if (!drawnOver) continue;
      text += (text.empty() ? "" : ". ") + words;
    }
    if (text.size() > kMaxAnnounced) {
      size_t cut = kMaxAnnounced;
      while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // inside a character
      text.resize(cut);
    }
    announcement_ = text;
    ++serial_;
  }
  nlohmann::ordered_json j;
  j["panel"] = panel;
  j["buttons"] = std::move(buttons);
  j["announce"] = {{"serial", serial_}, {"text", announcement_}};
  return j;
}

// As a finger would: a press and release at the button's middle in the next frame, so a replay holds it.
bool ScreenMirror::Press(const std::string& name) {
  for (const Reachable& r : ReachableButtons()) {
    if (r.button->gameObject()->name != name) continue;
    eng::Rect rect = r.rect;
    if (r.scrolledOut) {
      // Its view scrolls to bring it to the middle, as a finger would scroll it.
      eng::GameObject* content = r.scrolledOut->content.get();
      if (!content) return false;
      content->transform.localPosition.y += r.clip.center().y - r.rect.center().y;
      if (!eng::ResolveRect(r.button->gameObject(), engine_.events().screenSize(), rect)) return false;
    }
    const glm::vec2 at = engine_.events().ToScreen(rect.center());
    eng::InputEvent e;
    e.pointerId = 0;
    e.kind = eng::InputEvent::Kind::PointerDown;
    e.x = at.x, e.y = at.y;
    engine_.QueueInput(e);
    e.kind = eng::InputEvent::Kind::PointerUp;
    engine_.QueueInput(e);
    return true;
  }
  return false;
}

}  // namespace app
