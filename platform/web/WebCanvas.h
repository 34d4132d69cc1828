#pragma once
#include <emscripten/html5.h>

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/InputEvent.h"

namespace plat {

// The page's canvas with its WebGL 2 context (the renderer's OpenGL ES 3.0 calls run on it), and the source
// of input: touches and the mouse become the same pointer events the desktop window gives (pointer 0 the
// mouse, pointer 1 the first finger; a second finger is ignored until the first lifts), keys by the names
// the game knows, the page's visibility the application pause and focus, and size changes (rotation, the
// address bar) a Resize. The drawing buffer follows the canvas's CSS size times the device pixel ratio.
// A phone's browser may take the WebGL context away (backgrounded, its graphics process reset): the canvas
// then keeps it restorable, raises the application pause, takes no input until it is back, and says once
// when it was restored, so its owner makes every GL object again (GlRenderer::Rebuild) before drawing.
class WebCanvas {
 public:
  // False with `error` set when the browser has no WebGL 2.
  bool Open(const std::string& selector, std::string* error);
  ~WebCanvas();

  // Appends what happened since the last call, a Resize first when the canvas's size changed.
  void PollEvents(std::vector<eng::InputEvent>& out);
  glm::ivec2 DrawableSize() const { return size_; }
  // The context is gone until the browser restores it: nothing drawn meanwhile shows.
  bool GraphicsLost() const { return lost_; }
  // True once after the browser restored a lost context.
  bool TakeRestored();

  // "Left", "Space", "A", "7", "F11", ...; empty for keys the game has no name for. `key` and `code` as the
  // browser's KeyboardEvent gives them.
  static std::string KeyName(const std::string& key, const std::string& code);

 private:
  static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self);
  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self);
  static EM_BOOL OnWheel(int type, const EmscriptenWheelEvent* e, void* self);
  static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self);
  static EM_BOOL OnVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self);
  static EM_BOOL OnFocus(int type, const EmscriptenFocusEvent* e, void* self);
  static EM_BOOL OnContextLost(int type, const void* reserved, void* self);
  static EM_BOOL OnContextRestored(int type, const void* reserved, void* self);
  void PushApplicationState(bool running);
  void UpdateSize(bool announce);
  void Push(eng::InputEvent::Kind kind, int pointer, float cssX, float cssY);

  std::string selector_;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
  glm::ivec2 size_{0, 0};
  double ratio_ = 1.0;
  long touch_ = -1;  // the browser's identifier of the finger that swipes; -1: none down
  bool mouseDown_ = false;
  bool lost_ = false, restored_ = false;
  std::vector<eng::InputEvent> pending_;
};

}  // namespace plat
