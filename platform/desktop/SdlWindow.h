#pragma once
#include <SDL.h>

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/InputEvent.h"

namespace plat {

// The game window with its OpenGL ES 3.0 context; also the source of input events.
// Works with SDL_VIDEODRIVER=offscreen (EGL pbuffer), which is how headless screenshots render.
class SdlWindow {
 public:
  struct Options {
    std::string title = "norrik";
    int width = 540;  // window units; the drawable may be larger on high-DPI screens
    int height = 960;
    bool fullscreen = false;  // desktop fullscreen
    bool vsync = true;
  };

  // Whether a window would be seen: SDL_VIDEODRIVER chosen on purpose, or an X or Wayland display named
  // in the environment. Without one SDL falls back to its offscreen driver, whose window nobody sees.
  static bool DisplayExpected();
  // Whether this window draws where nobody sees it (the offscreen or dummy driver).
  bool DrawsOffscreen() const;

  // Null and `error` filled when SDL video or the GL context cannot be created.
  static std::unique_ptr<SdlWindow> Create(const Options& options, std::string* error = nullptr);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Appends the translated pending events. Pointer positions are in drawable pixels, origin top-left.
  void PollEvents(std::vector<eng::InputEvent>& out);
  void Swap();
  // Waits until the GL has drawn everything submitted. With no display to wait for, a software GL
  // otherwise queues frame after frame (hundreds of megabytes under the offscreen driver).
  void Finish();
  glm::ivec2 DrawableSize() const;
  // The refresh rate of the window's display in Hz; 0 when the display does not say.
  int RefreshRate() const;
  // Whether the swap waits for the display (a swap interval is set); some drivers accept one and
  // still do not wait, which the frame pacer notices by itself.
  bool VsyncInForce() const;

  void SetFullscreen(bool on);
  bool IsFullscreen() const { return fullscreen_; }
  void ToggleFullscreen() { SetFullscreen(!fullscreen_); }

  // The current back buffer as RGBA8, rows top to bottom; call after rendering, before Swap().
  std::vector<uint8_t> ReadPixels() const;
  bool SavePng(const std::string& path, std::string* error = nullptr) const;

  // Appends what one SDL event means to the game (often nothing). Public so input mapping is testable.
  void Translate(const SDL_Event& event, std::vector<eng::InputEvent>& out);
  // "Left", "Space", "A", "7", "F11", ...; empty for keys the game has no name for.
  static std::string KeyName(SDL_Keycode key);

 private:
  SdlWindow() = default;
  glm::vec2 WindowToDrawable(float x, float y) const;
  int FingerSlot(SDL_FingerID finger, bool claim);
  void ReleaseFinger(SDL_FingerID finger);

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool fullscreen_ = false;
  // Active touches: SDL finger ids are arbitrary, the game wants small pointer ids.
  static constexpr int kMaxFingers = 10;
  std::array<SDL_FingerID, kMaxFingers> fingers_{};
  std::array<bool, kMaxFingers> fingerUsed_{};
};

}  // namespace plat
