#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/render/Mesh.h"

namespace eng {

// Everything a backend needs to draw one frame, gathered from the scene by the engine.
// Pointers stay valid until the next gather; the backend must not keep them.
struct DrawItem {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  glm::mat4 model{1.0f};
};

struct CameraData {
  glm::mat4 view{1.0f};      // world to camera
  glm::vec3 position{0.0f};  // world position
  float fovY = 60.0f;        // degrees
  float nearClip = 0.3f;
  float farClip = 200.0f;
  glm::vec4 clearColor{0.55f, 0.80f, 0.95f, 1.0f};
};

struct LightData {
  glm::vec3 direction{-0.3f, -1.0f, 0.4f};  // the way the light travels
  glm::vec3 color{1.0f};
  float intensity = 1.0f;  // 0 while the main light is off
  glm::vec3 ambient{0.45f, 0.48f, 0.55f};
  glm::vec3 fogColor{0.55f, 0.80f, 0.95f};
  float fogStart = 60.0f;  // fog over camera distance
  float fogEnd = 190.0f;
};

// The curved-horizon look: vertices bend down and sideways with the square of their depth.
struct CurveData {
  bool enabled = false;
  float bendY = -0.0025f;  // y offset per unit of depth squared
  float bendX = 0.0f;      // x offset per unit of depth squared
};

// UI in screen pixels, origin top-left, in draw order (later on top).
struct UiClip {
  bool enabled = false;
  glm::vec4 rect{0.0f};  // x, y, w, h
};

struct UiImage {
  glm::vec4 rect{0.0f};   // x, y, w, h of the unrotated rectangle
  float rotation = 0.0f;  // degrees, counter-clockwise on screen, about the rectangle's centre
  glm::vec4 color{1.0f};
  std::string picture;      // optional picture name; empty draws a plain (rounded when `rounded`) fill
  float radialFill = 1.0f;  // 1 whole; below 1 a clockwise pie from the top, as a dial drains
  bool radial = false;
  float cornerRadius = 0.0f;  // pixels
  UiClip clip;
};

enum class TextAlign { Left, Center, Right };

struct UiText {
  glm::vec4 rect{0.0f};  // x, y, w, h; text is vertically centred in it
  std::string text;      // UTF-8
  float size = 32.0f;    // pixel height
  glm::vec4 color{1.0f};
  TextAlign align = TextAlign::Center;
  bool bold = false;
  bool top = false;          // lines start at the top of the rectangle instead of being centred
  bool shrinkToFit = false;  // one line, the size lowered until it fits the rect
  bool fitBox = false;       // the size lowered until its wrapped lines fit the rect (larger text)
  UiClip clip;
};

struct UiCommand {
  enum class Kind { Image, Text } kind = Kind::Image;
  UiImage image;
  UiText text;
};

struct RenderFrame {
  bool has3d = false;
  CameraData camera;
  LightData light;
  CurveData curve;
  std::vector<DrawItem> opaque;
  std::vector<DrawItem> transparent;  // sorted back to front by the gatherer
  std::vector<UiCommand> ui;

  void Clear() {
    has3d = false;
    opaque.clear();
    transparent.clear();
    ui.clear();
  }
};

// Implemented by the platform (GL) backend.
class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void Render(const RenderFrame& frame, int width, int height) = 0;
  virtual int DrawCallsLastFrame() const = 0;
};

}  // namespace eng
