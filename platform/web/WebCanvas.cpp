#include "platform/web/WebCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace plat {

bool WebCanvas::Open(const std::string& selector, std::string* error) {
  selector_ = selector;
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = false;
  attrs.depth = true;
  attrs.stencil = false;
  attrs.antialias = false;
  attrs.premultipliedAlpha = false;
  attrs.preserveDrawingBuffer = false;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
  context_ = emscripten_webgl_create_context(selector_.c_str(), &attrs);
  if (context_ <= 0) {
    if (error) *error = "this browser has no WebGL 2";
    return false;
  }
  emscripten_webgl_make_context_current(context_);
  const char* s = selector_.c_str();
  emscripten_set_touchstart_callback(s, this, true, &WebCanvas::OnTouch);
  emscripten_set_touchmove_callback(s, this, true, &WebCanvas::OnTouch);
  emscripten_set_touchend_callback(s, this, true, &WebCanvas::OnTouch);
  emscripten_set_touchcancel_callback(s, this, true, &WebCanvas::OnTouch);
  emscripten_set_mousedown_callback(s, this, true, &WebCanvas::OnMouse);
  emscripten_set_mousemove_callback(s, this, true, &WebCanvas::OnMouse);
  emscripten_set_mouseup_callback(s, this, true, &WebCanvas::OnMouse);
  emscripten_set_mouseleave_callback(s, this, true, &WebCanvas::OnMouse);  // a drag off the page ends there
  emscripten_set_wheel_callback(s, this, true, &WebCanvas::OnWheel);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebCanvas::OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebCanvas::OnKey);
  emscripten_set_visibilitychange_callback(this, true, &WebCanvas::OnVisibility);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebCanvas::OnFocus);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebCanvas::OnFocus);
  emscripten_set_webglcontextlost_callback(s, this, true, &WebCanvas::OnContextLost);
  emscripten_set_webglcontextrestored_callback(s, this, true, &WebCanvas::OnContextRestored);
  UpdateSize(false);
  return true;
}

WebCanvas::~WebCanvas() {
  if (context_ <= 0) return;
  emscripten_html5_remove_all_event_listeners();
  emscripten_webgl_destroy_context(context_);
}

void WebCanvas::UpdateSize(bool announce) {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(selector_.c_str(), &cssW, &cssH);
  ratio_ = emscripten_get_device_pixel_ratio();
  if (ratio_ <= 0) ratio_ = 1.0;
  const glm::ivec2 size(std::max(1, int(std::lround(cssW * ratio_))),
                        std::max(1, int(std::lround(cssH * ratio_))));
  if (size == size_) return;
  size_ = size;
  emscripten_set_canvas_element_size(selector_.c_str(), size_.x, size_.y);
  if (!announce) return;
  eng::InputEvent ev;
  ev.kind = eng::InputEvent::Kind::Resize;
  ev.x = float(size_.x);
  ev.y = float(size_.y);
  pending_.insert(pending_.begin(), ev);
}

void WebCanvas::PollEvents(std::vector<eng::InputEvent>& out) {
  UpdateSize(true);  // rotation and the address bar change the size without a resize event on some phones
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
}

bool WebCanvas::TakeRestored() {
  const bool restored = restored_;
  restored_ = false;
  return restored;
}

void WebCanvas::Push(eng::InputEvent::Kind kind, int pointer, float cssX, float cssY) {
  if (lost_) return;  // a tap on a blank canvas must not press what was drawn there
  eng::InputEvent ev;
  ev.kind = kind;
  ev.pointerId = pointer;
  ev.x = float(cssX * ratio_);
  ev.y = float(cssY * ratio_);
  pending_.push_back(ev);
}

EM_BOOL WebCanvas::OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
  auto* c = static_cast<WebCanvas*>(self);
  using K = eng::InputEvent::Kind;
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    const float x = float(t.targetX), y = float(t.targetY);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
      if (c->touch_ >= 0) continue;  // a second finger
      c->touch_ = t.identifier;
      c->Push(K::PointerDown, 1, x, y);
    } else if (t.identifier == c->touch_) {
      if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
        c->Push(K::PointerMove, 1, x, y);
      } else {
        c->Push(K::PointerUp, 1, x, y);
        c->touch_ = -1;
      }
    }
  }
  return true;  // no scrolling, zooming or emulated mouse events while playing
}

// The page's wheel event counts pixels, lines or pages; a notch of a mouse wheel is about 100 pixels or
// 3 lines in the browsers we know.
EM_BOOL WebCanvas::OnWheel(int, const EmscriptenWheelEvent* e, void* self) {
  auto* c = static_cast<WebCanvas*>(self);
  if (c->lost_ || e->deltaY == 0.0) return true;
  const double perNotch = e->deltaMode == DOM_DELTA_LINE ? 3.0 : e->deltaMode == DOM_DELTA_PAGE ? 0.2 : 100.0;
  eng::InputEvent ev;
  ev.kind = eng::InputEvent::Kind::Wheel;
  ev.x = float(e->mouse.targetX * c->ratio_);
  ev.y = float(e->mouse.targetY * c->ratio_);
  ev.wheel = float(e->deltaY / perNotch);
  c->pending_.push_back(ev);
  return true;  // the page itself never scrolls
}

EM_BOOL WebCanvas::OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
  auto* c = static_cast<WebCanvas*>(self);
  using K = eng::InputEvent::Kind;
  if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return false;
  const float x = float(e->targetX), y = float(e->targetY);
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      c->mouseDown_ = true;
      c->Push(K::PointerDown, 0, x, y);
      return true;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
      c->Push(K::PointerMove, 0, x, y);
      return false;
    case EMSCRIPTEN_EVENT_MOUSEUP:
    case EMSCRIPTEN_EVENT_MOUSELEAVE:
      if (!c->mouseDown_) return false;
      c->mouseDown_ = false;
      c->Push(K::PointerUp, 0, x, y);
      return true;
    default:
      return false;
  }
}

std::string WebCanvas::KeyName(const std::string& key, const std::string& code) {
  if (key == "ArrowLeft") return "Left";
  if (key == "ArrowRight") return "Right";
  if (key == "ArrowUp") return "Up";
  if (key == "ArrowDown") return "Down";
  if (key == " " || code == "Space") return "Space";
  if (key == "Escape") return "Escape";
  if (key == "Enter") return "Return";
  if (key == "Backspace") return "Backspace";
  if (key == "Tab") return "Tab";
  // Letters and digits by their place on the keyboard, whatever the layout or shift state.
  if (code.size() == 4 && code.rfind("Key", 0) == 0 && code[3] >= 'A' && code[3] <= 'Z')
    return code.substr(3);
  if (code.size() == 6 && code.rfind("Digit", 0) == 0 && code[5] >= '0' && code[5] <= '9')
    return code.substr(5);
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
    const int n = std::atoi(key.c_str() + 1);
    if (n >= 1 && n <= 12 && key == "F" + std::to_string(n)) return key;
  }
  return {};
}

// The page's mirror of the game's buttons (web/index.html) has the focus.
EM_JS(int, norrik_mirror_focused, (), {
  var a = document.activeElement;
  return a && a.closest && a.closest('#mirror') ? 1 : 0;
});

EM_BOOL WebCanvas::OnKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
  auto* c = static_cast<WebCanvas*>(self);
  const std::string name = KeyName(e->key, e->code);
  if (name.empty()) return false;  // the browser keeps its own keys
  // With the focus on the mirror's buttons, the keys that move the focus and press a button are the page's;
  // the rest still play.
  if ((name == "Tab" || name == "Return" || name == "Space") && norrik_mirror_focused()) return false;
  if (e->repeat) return true;  // held keys must not repeat lane changes
  if (c->lost_) return true;
  eng::InputEvent ev;
  ev.kind = type == EMSCRIPTEN_EVENT_KEYDOWN ? eng::InputEvent::Kind::KeyDown : eng::InputEvent::Kind::KeyUp;
  ev.key = name;
  c->pending_.push_back(ev);
  // Fullscreen, reload and tools stay the browser's; Tab also moves the focus into the page's mirror.
  return name != "F11" && name != "F5" && name != "F12" && name != "Tab";
}

void WebCanvas::PushApplicationState(bool running) {
  eng::InputEvent pause;
  pause.kind = eng::InputEvent::Kind::ApplicationPause;
  pause.flag = !running;
  eng::InputEvent focus;
  focus.kind = eng::InputEvent::Kind::ApplicationFocus;
  focus.flag = running;
  if (!running) {
    pending_.push_back(focus);
    pending_.push_back(pause);
  } else {
    pending_.push_back(pause);
    pending_.push_back(focus);
  }
}

EM_BOOL WebCanvas::OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
  static_cast<WebCanvas*>(self)->PushApplicationState(!e->hidden);
  return false;
}

EM_BOOL WebCanvas::OnContextLost(int, const void*, void* self) {
  auto* c = static_cast<WebCanvas*>(self);
  if (c->lost_) return true;
  c->lost_ = true;
  c->restored_ = false;
  // Input already queued was aimed at a picture that is gone; a finger or button down is let go.
  c->pending_.erase(
      std::remove_if(c->pending_.begin(), c->pending_.end(),
                     [](const eng::InputEvent& e) { return e.kind != eng::InputEvent::Kind::Resize; }),
      c->pending_.end());
  c->touch_ = -1;
  c->mouseDown_ = false;
  c->PushApplicationState(false);
  return true;  // prevents the default, which would keep the context lost for good
}

EM_BOOL WebCanvas::OnContextRestored(int, const void*, void* self) {
  auto* c = static_cast<WebCanvas*>(self);
  if (!c->lost_) return true;
  c->lost_ = false;
  c->restored_ = true;
  emscripten_webgl_make_context_current(c->context_);
  c->PushApplicationState(true);
  return true;
}

EM_BOOL WebCanvas::OnFocus(int type, const EmscriptenFocusEvent* e, void* self) {
  auto* c = static_cast<WebCanvas*>(self);
  // Listened for on the window as events go down to their target: the focus moving between the page's own
  // elements (the canvas, the mirror's buttons) is no application focus.
  if (e && e->nodeName[0] != '\0' && e->nodeName[0] != '#') return false;
  eng::InputEvent ev;
  ev.kind = eng::InputEvent::Kind::ApplicationFocus;
  ev.flag = type == EMSCRIPTEN_EVENT_FOCUS;
  c->pending_.push_back(ev);
  return false;
}

}  // namespace plat
