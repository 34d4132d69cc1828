/*
 * Opens the game window with its GL context on SDL, turns SDL's events into the game's own input
 * events, and reads frames back as images. The factory acquires SDL video, window and context in
 * that order, and the destructor gives back whatever was reached, so a failed start needs no
 * cleanup of its own. Pointer positions leave here in drawable pixels: mouse positions are scaled
 * from window units, touches from fractions of the window. Touch events also pass through a small
 * slot table that lives from finger down to finger up. Reading pixels needs the context to be
 * current and a rendered frame not yet swapped.
 */
#include "platform/desktop/SdlWindow.h"

#include <GLES3/gl3.h>

#include <cstdlib>
#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace plat {

namespace {

// SDL keeps one last-error text, so this must run before another SDL call can replace it. A caller
// that passed no string gets only the null result.
void SetError(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + SDL_GetError();
}

}  // namespace

bool SdlWindow::DisplayExpected() {
  // A variable that is set but empty counts as unset.
  for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(name); value && *value) return true;
  return false;
}

bool SdlWindow::DrawsOffscreen() const {
  // SDL returns null while no video driver is initialised; that answers false here.
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

std::unique_ptr<SdlWindow> SdlWindow::Create(const Options& options, std::string* error) {
  // Touch arrives as finger events; mouse clicks must not come back a second time as touches.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    SetError(error, "SDL video init failed");
    return nullptr;
  }
  // Made only after the init succeeded: the destructor quits the subsystems, so an object created
  // earlier would release a reference never taken.
  std::unique_ptr<SdlWindow> w(new SdlWindow());

  // SDL reads these attributes while creating the window and the context, so they must be set
  // before both. The reset drops values left from an earlier window.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);

  // High-DPI makes the drawable differ from the window size, which is why mouse positions go
  // through WindowToDrawable.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                options.width, options.height, flags);
  if (!w->window_) {
    SetError(error, "SDL window creation failed");
    return nullptr;  // the destructor releases the video subsystem
  }
  w->fullscreen_ = options.fullscreen;
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    SetError(error, "OpenGL ES 3.0 context creation failed");
    return nullptr;
  }
  // The swap interval belongs to the current context, so this comes first.
  SDL_GL_MakeCurrent(w->window_, w->context_);
  // Not every driver can sync (offscreen cannot); running unsynced is acceptable.
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  return w;
}

// The context goes before the window it was made for, and the subsystems last. Either pointer may
// still be null when Create gave up halfway.
SdlWindow::~SdlWindow() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindow::Swap() {
  SDL_GL_SwapWindow(window_);
}

void SdlWindow::Finish() {
  glFinish();
}

int SdlWindow::RefreshRate() const {
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_, &mode) != 0) return 0;
  return mode.refresh_rate;
}

// Asks SDL instead of remembering the option, as the request in Create may have been refused.
// Adaptive sync is reported as -1 and counts as in force.
bool SdlWindow::VsyncInForce() const {
  return SDL_GL_GetSwapInterval() != 0;
}

glm::ivec2 SdlWindow::DrawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

void SdlWindow::SetFullscreen(bool on) {
  // Offscreen has no display to fill, and its pbuffer keeps its size whatever the window claims.
  if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "offscreen") == 0)
    return;
  // The flag follows only a successful switch, so after a failure the next toggle tries the same
  // direction again.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
}

// With a window 540 units wide and a drawable of 1080 pixels, x = 100 becomes 100 * 1080 / 540 =
// 200. A window without area returns the input unscaled rather than dividing by zero.
glm::vec2 SdlWindow::WindowToDrawable(float x, float y) const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  glm::ivec2 d = DrawableSize();
  if (ww <= 0 || wh <= 0) return {x, y};
  return {x * float(d.x) / float(ww), y * float(d.y) / float(wh)};
}

// The whole table is searched for the finger before a slot is claimed, so a second down of a held
// finger keeps its slot. New fingers take the lowest free slot; -1 means unknown, or that all ten
// are taken.
int SdlWindow::FingerSlot(SDL_FingerID finger, bool claim) {
  for (int i = 0; i < kMaxFingers; ++i)
    if (fingerUsed_[i] && fingers_[i] == finger) return i;
  if (!claim) return -1;
  for (int i = 0; i < kMaxFingers; ++i) {
    if (!fingerUsed_[i]) {
      fingerUsed_[i] = true;
      fingers_[i] = finger;
      return i;
    }
  }
  return -1;
}

void SdlWindow::ReleaseFinger(SDL_FingerID finger) {
  int slot = FingerSlot(finger, false);
  // The old id stays in the array; it no longer matches because lookups check the used flag first.
  if (slot >= 0) fingerUsed_[slot] = false;
}

std::string SdlWindow::KeyName(SDL_Keycode key) {
  // SDL's codes run consecutively within letters, digits and F1 to F12, so the offset gives the
  // name: SDLK_c is 2 past SDLK_a, hence "C".
  if (key >= SDLK_a && key <= SDLK_z) return std::string(1, char('A' + (key - SDLK_a)));
  if (key >= SDLK_0 && key <= SDLK_9) return std::string(1, char('0' + (key - SDLK_0)));
  if (key >= SDLK_F1 && key <= SDLK_F12) return "F" + std::to_string(1 + (key - SDLK_F1));
  switch (key) {
    case SDLK_LEFT:
      return "Left";
    case SDLK_RIGHT:
      return "Right";
    case SDLK_UP:
      return "Up";
    case SDLK_DOWN:
      return "Down";
    case SDLK_SPACE:
      return "Space";
    case SDLK_ESCAPE:
      return "Escape";
    case SDLK_RETURN:
      return "Return";
    case SDLK_KP_ENTER:
      return "Return";
    case SDLK_BACKSPACE:
      return "Backspace";
    case SDLK_TAB:
      return "Tab";
    case SDLK_AC_BACK:
      return "Escape";  // the phone back button behaves as Escape
    default:
      return {};
  }
}

// Appends nothing, one event, or two for F11. Fields a case does not set keep the defaults of
// InputEvent.
void SdlWindow::Translate(const SDL_Event& e, std::vector<eng::InputEvent>& out) {
  using K = eng::InputEvent::Kind;
  eng::InputEvent ev;
  switch (e.type) {
    case SDL_QUIT:
      ev.kind = K::Quit;
      out.push_back(ev);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL can synthesise mouse events from touches; those touches already arrive as finger
      // events and would count twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
      ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? K::PointerDown : K::PointerUp;
      glm::vec2 p = WindowToDrawable(float(e.button.x), float(e.button.y));
      ev.x = p.x;
      ev.y = p.y;
      out.push_back(ev);
      return;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      ev.kind = K::PointerMove;
      glm::vec2 p = WindowToDrawable(float(e.motion.x), float(e.motion.y));
      ev.x = p.x;
      ev.y = p.y;
      out.push_back(ev);
      return;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
      // SDL counts a turn away from the player as positive; a flipped (natural) wheel reports the reverse.
      float notches = -e.wheel.preciseY;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      // A purely sideways scroll has no vertical part and ends here.
      if (notches == 0.0f) return;
      ev.kind = K::Wheel;
      ev.wheel = notches;
      glm::vec2 p = WindowToDrawable(float(e.wheel.mouseX), float(e.wheel.mouseY));
      ev.x = p.x;
      ev.y = p.y;
      out.push_back(ev);
      return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Only a down may claim a slot.
      int slot = FingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (slot < 0) return;  // a move or lift of a touch we never saw go down, or too many fingers
      // The slot number is already held in a local, so the lift still carries its pointer id while
      // the slot becomes free for the next touch.
      if (e.type == SDL_FINGERUP) ReleaseFinger(e.tfinger.fingerId);
      ev.kind = e.type == SDL_FINGERDOWN ? K::PointerDown
                : e.type == SDL_FINGERUP ? K::PointerUp
                                         : K::PointerMove;
      // Touch ids run from 1 to 10.
      ev.pointerId = 1 + slot;
      glm::ivec2 d = DrawableSize();
      // SDL gives touch positions as fractions of the window, so 0.5 on a drawable 1080 wide is
      // pixel 540.
      ev.x = e.tfinger.x * float(d.x);
      ev.y = e.tfinger.y * float(d.y);
      out.push_back(ev);
      return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) return;  // held keys must not repeat lane changes
      ev.key = KeyName(e.key.keysym.sym);
      if (ev.key.empty()) return;
      ev.kind = e.type == SDL_KEYDOWN ? K::KeyDown : K::KeyUp;
      out.push_back(ev);
      // The toggle is only queued, after the key event itself; the window does not change here.
      // The repeat check above keeps a held F11 from flipping back and forth.
      if (e.type == SDL_KEYDOWN && ev.key == "F11") {
        eng::InputEvent toggle;
        toggle.kind = K::ToggleFullscreen;
        out.push_back(toggle);
      }
      return;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        // SDL sends this for changes made by the program too, such as SetFullscreen, not just for
        // a user's drag. x and y carry the new drawable size, not a position.
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          glm::ivec2 d = DrawableSize();
          ev.kind = K::Resize;
          ev.x = float(d.x);
          ev.y = float(d.y);
          out.push_back(ev);
          return;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
          ev.kind = K::ApplicationFocus;
          ev.flag = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
          out.push_back(ev);
          return;
        // Hidden or minimised, the window is as good as in the background: the game pauses as on a phone.
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          ev.kind = K::ApplicationPause;
          // True means paused; shown and restored send false.
          ev.flag = e.window.event == SDL_WINDOWEVENT_HIDDEN || e.window.event == SDL_WINDOWEVENT_MINIMIZED;
          out.push_back(ev);
          return;
        default:
          return;
      }
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
      ev.kind = K::ApplicationPause;
      ev.flag = e.type == SDL_APP_WILLENTERBACKGROUND;
      out.push_back(ev);
      return;
    default:
      return;
  }
}

void SdlWindow::PollEvents(std::vector<eng::InputEvent>& out) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Translate(e, out);
}

std::vector<uint8_t> SdlWindow::ReadPixels() const {
  glm::ivec2 size = DrawableSize();
  if (size.x <= 0 || size.y <= 0) return {};
  // Four bytes per pixel with no padding: a width of 540 gives rows of 2160 bytes.
  const size_t row = size_t(size.x) * 4;
  std::vector<uint8_t> pixels(row * size_t(size.y));
  // Matches the unpadded buffer whatever was set before; the setting stays in the GL context
  // afterwards.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL reads bottom-up; images and the UI are top-down.
  std::vector<uint8_t> tmp(row);
  // Swaps rows from the outside in. With a height of 5, rows 0 and 4 change places, then 1 and 3,
  // and row 2 stays.
  for (int y = 0; y < size.y / 2; ++y) {
    uint8_t* a = pixels.data() + size_t(y) * row;
    uint8_t* b = pixels.data() + size_t(size.y - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  // What the window shows is opaque, whatever blending left in the alpha channel.
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  return pixels;
}

bool SdlWindow::SavePng(const std::string& path, std::string* error) const {
  glm::ivec2 size = DrawableSize();
  std::vector<uint8_t> pixels = ReadPixels();
  if (pixels.empty()) {
    if (error) *error = "nothing to save: empty drawable";
    return false;
  }
  // The last argument is the row stride in bytes, equal to the packed rows of ReadPixels; stb
  // returns 0 when it fails.
  if (!stbi_write_png(path.c_str(), size.x, size.y, 4, pixels.data(), size.x * 4)) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace plat
