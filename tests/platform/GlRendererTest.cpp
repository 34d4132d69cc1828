#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/desktop/SdlWindow.h"
#include "platform/gl/GlRenderer.h"

namespace {

using eng::DrawItem;
using eng::Material;
using eng::Mesh;
using eng::RenderFrame;
using eng::UiCommand;

std::shared_ptr<Mesh> MakeCube() {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "cube";
  const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const glm::vec3& n : normals) {
    const glm::vec3 u = glm::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    const glm::vec3 v = glm::cross(n, u);
    const uint32_t base = uint32_t(mesh->vertices.size());
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
      eng::Vertex vert;
      vert.position = 0.5f * (n + c[0] * u + c[1] * v);
      vert.normal = n;
      mesh->vertices.push_back(vert);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh->indices.push_back(base + i);
  }
  mesh->ComputeBounds();
  return mesh;
}

struct Rgb {
  int r, g, b;
};

class GlRendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    window_ = plat::SdlWindow::Create({}, &error).release();
    ASSERT_NE(window_, nullptr) << error;
    plat::GlRenderer::Options options;
    options.assetRoot = AssetDir();
    options.log = [](const std::string& line) { logs_.push_back(line); };
    renderer_ = plat::GlRenderer::Create(options, &error).release();
    ASSERT_NE(renderer_, nullptr) << error;
  }
  static void TearDownTestSuite() {
    delete renderer_;
    delete window_;
    renderer_ = nullptr;
    window_ = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(AssetDir(), ec);
  }
  static std::string AssetDir() {
    static const std::string dir = [] {
      auto d = std::filesystem::temp_directory_path() / ("glrenderer_test_" + std::to_string(getpid()));
      std::filesystem::create_directories(d / "Pics");
      // 2x1 picture: red left, blue right.
      const uint8_t px[8] = {255, 0, 0, 255, 0, 0, 255, 255};
      stbi_write_png((d / "Pics/halves.png").c_str(), 2, 1, 4, px, 8);
      return d.string();
    }();
    return dir;
  }

  void SetUp() override {
    ASSERT_NE(renderer_, nullptr);
    frame_ = RenderFrame();
    frame_.has3d = true;
    frame_.camera.view = glm::lookAt(glm::vec3(0, 0, 10), glm::vec3(0), glm::vec3(0, 1, 0));
    frame_.camera.position = {0, 0, 10};
    frame_.camera.clearColor = {0, 0, 0, 1};
    // Plain colours: full ambient, no sun, no fog, unless a test says otherwise.
    frame_.light.intensity = 0.0f;
    frame_.light.ambient = glm::vec3(1.0f);
    frame_.light.fogStart = 1000.0f;
    frame_.light.fogEnd = 2000.0f;
    logs_.clear();
  }

  Material* AddMaterial(glm::vec4 color, bool transparent = false) {
    auto m = std::make_unique<Material>();
    m->color = color;
    m->transparent = transparent;
    materials_.push_back(std::move(m));
    return materials_.back().get();
  }
  void AddBox(glm::vec3 pos, float size, const Material* mat, bool transparent = false) {
    DrawItem item;
    item.mesh = cube_.get();
    item.material = mat;
    item.model = glm::scale(glm::translate(glm::mat4(1.0f), pos), glm::vec3(size));
    (transparent ? frame_.transparent : frame_.opaque).push_back(item);
  }
  // A cube of size 2 at the origin, textured with Pics/halves.png and showing its red texel on every face.
  void AddRedTexturedCube() {
    texturedCube_ = MakeCube();
    for (eng::Vertex& v : texturedCube_->vertices) v.uv = {0.25f, 0.5f};  // the red texel's centre
    Material* mat = AddMaterial({1, 1, 1, 1});
    mat->texture = "Pics/halves.png";
    DrawItem item;
    item.mesh = texturedCube_.get();
    item.material = mat;
    item.model = glm::scale(glm::mat4(1.0f), glm::vec3(2.0f));
    frame_.opaque.push_back(item);
  }
  UiCommand& AddImage(glm::vec4 rect, glm::vec4 color) {
    UiCommand c;
    c.kind = UiCommand::Kind::Image;
    c.image.rect = rect;
    c.image.color = color;
    frame_.ui.push_back(c);
    return frame_.ui.back();
  }
  UiCommand& AddText(glm::vec4 rect, const std::string& text, eng::TextAlign align = eng::TextAlign::Center) {
    UiCommand c;
    c.kind = UiCommand::Kind::Text;
    c.text.rect = rect;
    c.text.text = text;
    c.text.size = 48;
    c.text.align = align;
    frame_.ui.push_back(c);
    return frame_.ui.back();
  }

  void Draw() {
    const glm::ivec2 size = window_->DrawableSize();
    renderer_->Render(frame_, size.x, size.y);
    pixels_ = window_->ReadPixels();
    width_ = size.x;
  }
  Rgb At(int x, int y) const {
    const uint8_t* p = pixels_.data() + (size_t(y) * size_t(width_) + size_t(x)) * 4;
    return {p[0], p[1], p[2]};
  }
  static bool Near(Rgb a, Rgb b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
  }
  // Pixels in the rect (x, y, w, h) brighter than a threshold in every channel.
  int CountBright(int x, int y, int w, int h, int threshold = 128) const {
    int n = 0;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) {
        Rgb c = At(i, j);
        n += c.r > threshold && c.g > threshold && c.b > threshold;
      }
    return n;
  }

  static inline plat::SdlWindow* window_ = nullptr;
  static inline plat::GlRenderer* renderer_ = nullptr;
  static inline std::vector<std::string> logs_;
  std::shared_ptr<Mesh> cube_ = MakeCube();
  std::shared_ptr<Mesh> texturedCube_;
  std::vector<std::unique_ptr<Material>> materials_;
  RenderFrame frame_;
  std::vector<uint8_t> pixels_;
  int width_ = 0;
};

const Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

TEST_F(GlRendererTest, BoxesLandWhereTheCameraSeesThem) {
  ASSERT_EQ(window_->DrawableSize(), glm::ivec2(540, 960));
  AddBox({0, 0, 0}, 2.0f, AddMaterial({1, 0, 0, 1}));
  AddBox({2.5f, 0, 0}, 1.0f, AddMaterial({0, 1, 0, 1}));
  Draw();
  EXPECT_TRUE(Near(At(270, 480), kRed));
  // 2.5 units right at distance 10 with a 60 degree vertical field: x = 270 + 2.5 / (10 tan 30) * 480.
  EXPECT_TRUE(Near(At(270 + 208, 480), kGreen));
  EXPECT_TRUE(Near(At(20, 20), kBlack));
  EXPECT_TRUE(Near(At(270, 300), kBlack));
  EXPECT_EQ(renderer_->DrawCallsLastFrame(), 2);
}

TEST_F(GlRendererTest, TexturedOpaqueMeshesShowTheirPicture) {
  AddRedTexturedCube();
  frame_.camera.clearColor = {0, 0, 1, 1};
  Draw();
  EXPECT_TRUE(Near(At(270, 480), kRed));
  EXPECT_TRUE(Near(At(20, 20), kBlue));
}

TEST_F(GlRendererTest, TheBackgroundColourFillsEveryPixelNoMeshCoversEachFrame) {
  frame_.camera.clearColor = {1, 0, 0, 1};
  Draw();
  EXPECT_TRUE(Near(At(20, 20), kRed));
  frame_.camera.clearColor = {0, 0, 1, 1};
  AddBox({0, 0, 0}, 2.0f, AddMaterial({0, 1, 0, 1}));
  Draw();
  EXPECT_TRUE(Near(At(20, 20), kBlue));
  EXPECT_TRUE(Near(At(539, 959), kBlue));
  EXPECT_TRUE(Near(At(270, 480), kGreen)) << "the background stays behind the meshes";
  frame_.has3d = false;  // an interface-only frame is cleared to the background colour
  frame_.opaque.clear();
  frame_.camera.clearColor = {0, 1, 0, 1};
  Draw();
  EXPECT_TRUE(Near(At(270, 480), kGreen));
}

TEST_F(GlRendererTest, FarClipRemovesWhatLiesBeyond) {
  struct Case {
    float farClip;
    bool visible;
  } cases[] = {{200.0f, true}, {50.0f, false}};
  for (const Case& c : cases) {
    SetUp();
    frame_.camera.farClip = c.farClip;
    AddBox({0, 0, -70}, 10.0f, AddMaterial({0, 0, 1, 1}));  // 80 units away
    Draw();
    EXPECT_EQ(Near(At(270, 480), kBlue), c.visible) << "far clip " << c.farClip;
  }
}

TEST_F(GlRendererTest, DepthHidesTheFartherBox) {
  AddBox({0, 0, 2}, 1.0f, AddMaterial({1, 0, 0, 1}));   // nearer, drawn first
  AddBox({0, 0, -2}, 3.0f, AddMaterial({0, 1, 0, 1}));  // farther and bigger
  Draw();
  EXPECT_TRUE(Near(At(270, 480), kRed));
  EXPECT_TRUE(Near(At(270 + 70, 480), kGreen));
}

TEST_F(GlRendererTest, SunBrightensFacesTowardsItOverAmbient) {
  frame_.light.ambient = glm::vec3(0.25f);
  frame_.light.direction = {0, 0, -1};  // travelling away from the camera: lights the face we see
  const Material* grey = AddMaterial({1, 1, 1, 1});
  AddBox({0, 0, 0}, 2.0f, grey);
  frame_.light.intensity = 0.0f;
  Draw();
  const Rgb ambientOnly = At(270, 480);
  frame_.light.intensity = 0.5f;
  Draw();
  const Rgb lit = At(270, 480);
  EXPECT_TRUE(Near(ambientOnly, {64, 64, 64}, 3)) << ambientOnly.r;
  EXPECT_TRUE(Near(lit, {191, 191, 191}, 3)) << lit.r;
}

TEST_F(GlRendererTest, UnlitIgnoresLightButFogStillApplies) {
  frame_.light.ambient = glm::vec3(0.1f);
  Material* glow = AddMaterial({1, 0, 0, 1});
  glow->unlit = true;
  AddBox({0, 0, 0}, 2.0f, glow);
  Draw();
  EXPECT_TRUE(Near(At(270, 480), kRed));
  frame_.light.fogColor = {0, 1, 0};
  frame_.light.fogStart = 1.0f;
  frame_.light.fogEnd = 5.0f;  // the box is ~9 units away: fully fogged
  Draw();
  EXPECT_TRUE(Near(At(270, 480), kGreen));
}

TEST_F(GlRendererTest, HalfwayIntoTheFogMixesHalfOfItsColourSolidOrSeeThrough) {
  // The front face's corners are sqrt(83) from the camera: half way from fog start to fog end.
  const float corner = std::sqrt(83.0f);
  const struct {
    float alpha;
    Rgb expected;  // over the black clear
  } cases[] = {{1.0f, {128, 128, 0}}, {0.5f, {64, 64, 0}}};
  for (const auto& c : cases) {
    SetUp();
    frame_.light.fogColor = {0, 1, 0};
    frame_.light.fogStart = corner - 2.0f;
    frame_.light.fogEnd = corner + 2.0f;
    const bool seeThrough = c.alpha < 1.0f;
    AddBox({0, 0, 0}, 2.0f, AddMaterial({1, 0, 0, c.alpha}, seeThrough), seeThrough);
    renderer_->SetBackfaceCulling(true);  // one layer of the glass
    Draw();
    renderer_->SetBackfaceCulling(false);
    EXPECT_TRUE(Near(At(270, 480), c.expected, 4))
        << c.alpha << ": " << int(At(270, 480).r) << ", " << int(At(270, 480).g);
  }
}

TEST_F(GlRendererTest, CurveBendsFarGeometryDown) {
  AddBox({0, 0, -40}, 6.0f, AddMaterial({1, 0, 0, 1}));  // 50 units away
  Draw();
  EXPECT_TRUE(Near(At(270, 480), kRed));
  frame_.curve.enabled = true;
  frame_.curve.bendY = -0.005f;  // 12.5 units down at depth 50: about 200 pixels
  Draw();
  EXPECT_TRUE(Near(At(270, 480), kBlack));
  EXPECT_TRUE(Near(At(270, 480 + 208), kRed));
}

TEST_F(GlRendererTest, TransparentBlendsInGivenOrderWithoutWritingDepth) {
  AddBox({0, 0, 0}, 2.0f, AddMaterial({1, 0, 0, 1}));
  AddBox({0, 0, 3}, 1.0f, AddMaterial({0, 0, 1, 0.5f}, true), true);
  // Farther than the blue glass but given after it: blended on top, since glass writes no depth.
  AddBox({0, 0, 2}, 0.5f, AddMaterial({0, 1, 0, 0.5f}, true), true);
  renderer_->SetBackfaceCulling(true);  // one layer of each glass box
  Draw();
  renderer_->SetBackfaceCulling(false);
  EXPECT_TRUE(Near(At(270, 480), {64, 128, 64}, 8));
  EXPECT_TRUE(Near(At(270 + 45, 480), {128, 0, 128}, 8));
}

TEST_F(GlRendererTest, ItemsOfOneMeshAndOneLookAreOneDrawEachInItsPlace) {
  // Two materials of the same red (each part its own instance, as the see-through effect makes them)
  // batch together; the green one, and the blue glass that keeps its own pass, do not.
  AddBox({-2.5f, 0, 0}, 1.0f, AddMaterial({1, 0, 0, 1}));
  AddBox({2.5f, 0, 0}, 1.0f, AddMaterial({1, 0, 0, 1}));
  AddBox({0, 2.5f, 0}, 1.0f, AddMaterial({1, 0, 0, 1}));
  AddBox({0, -2.5f, 0}, 1.0f, AddMaterial({0, 1, 0, 1}));
  AddBox({0, 0, 0}, 1.0f, AddMaterial({0, 0, 1, 0.5f}, true), true);
  renderer_->SetBackfaceCulling(true);  // one layer of the glass
  Draw();
  renderer_->SetBackfaceCulling(false);
  EXPECT_EQ(renderer_->DrawCallsLastFrame(), 3);
  EXPECT_TRUE(Near(At(270 - 208, 480), kRed));
  EXPECT_TRUE(Near(At(270 + 208, 480), kRed));
  EXPECT_TRUE(Near(At(270, 480 - 208), kRed));
  EXPECT_TRUE(Near(At(270, 480 + 208), kGreen));
  EXPECT_TRUE(Near(At(270, 480), {0, 0, 128}, 8));
  EXPECT_TRUE(Near(At(270 - 104, 480), kBlack));
}

TEST_F(GlRendererTest, ItemsWhollyBehindTheCameraOrPastTheFarPlaneTakeNoDraw) {
  frame_.camera.farClip = 50.0f;
  frame_.curve.enabled = true;  // the bend moves vertices across the view, never nearer or farther
  AddBox({0, 0, 12}, 1.0f, AddMaterial({1, 0, 0, 1}));          // behind the camera
  AddBox({0, 0, -45}, 1.0f, AddMaterial({0, 1, 0, 1}));         // past the far plane
  AddBox({0, 0, -35}, 10.0f, AddMaterial({0, 0, 1, 1}), true);  // reaching back over it
  AddBox({0, 0, 9.9f}, 1.0f, AddMaterial({1, 1, 0, 1}));        // around the near plane
  Draw();
  EXPECT_EQ(renderer_->DrawCallsLastFrame(), 2);
  EXPECT_TRUE(Near(At(270, 480), {255, 255, 0}));
}

TEST_F(GlRendererTest, ASeeThroughBatchIsDrawnWhereItsFarthestItemWas) {
  // Two panes of one glass with a green pane between them, handed back to front. The glass is one draw
  // in the place of its farther pane, so the green blends over both: the order only moves between
  // items of different looks.
  const Material* glass = AddMaterial({1, 1, 1, 0.5f}, true);
  AddBox({0, 0, 0}, 4.0f, AddMaterial({1, 0, 0, 1}));
  AddBox({0, 0, 2.5f}, 1.0f, glass, true);
  AddBox({0, 0, 3.5f}, 1.0f, AddMaterial({0, 1, 0, 0.5f}, true), true);
  AddBox({0, 0, 4.5f}, 1.0f, glass, true);
  renderer_->SetBackfaceCulling(true);
  Draw();
  renderer_->SetBackfaceCulling(false);
  EXPECT_EQ(renderer_->DrawCallsLastFrame(), 3);
  // red, white half over it twice (255, 191, 191), then green half over that.
  EXPECT_TRUE(Near(At(270, 480), {128, 223, 96}, 8));
  // Where only the nearer white pane covers, it lies over the red alone.
  EXPECT_TRUE(Near(At(270 + 70, 480), {255, 128, 128}, 8));
}

TEST_F(GlRendererTest, ScaledSceneFillsTheWindowAndTheUiStaysSharp) {
  for (float scale : {1.0f, 0.5f}) {
    SetUp();
    renderer_->SetRenderScale(scale);
    AddBox({0, 0, 0}, 2.0f, AddMaterial({1, 0, 0, 1}));
    AddImage({100, 100, 1, 40}, {1, 1, 1, 1});  // a one-pixel UI line
    Draw();
    renderer_->SetRenderScale(1.0f);
    EXPECT_TRUE(Near(At(270, 480), kRed)) << scale;
    EXPECT_TRUE(Near(At(270 + 60, 480 - 60), kRed)) << scale;
    EXPECT_TRUE(Near(At(20, 900), kBlack)) << scale;
    EXPECT_TRUE(Near(At(100, 120), {255, 255, 255}, 40)) << scale;
    EXPECT_TRUE(Near(At(102, 120), kBlack, 40)) << scale;
  }
  renderer_->SetRenderScale(0.1f);
  EXPECT_FLOAT_EQ(renderer_->RenderScale(), plat::GlRenderer::kMinRenderScale);
  renderer_->SetRenderScale(1.0f);
}

TEST_F(GlRendererTest, OpaqueDrawsNearToFarSoHiddenFragmentsAreNotShaded) {
  // Two boxes whose front faces cover the same square on screen, the farther given first: every covered
  // pixel is rasterized twice, but drawn near to far it is shaded once.
  renderer_->SetBackfaceCulling(true);
  AddBox({0, 0, -3}, 2.0f * 11.5556f / 8.0f, AddMaterial({0, 1, 0, 1}));  // front face 11.56 away
  AddBox({0, 0, 1}, 2.0f, AddMaterial({1, 0, 0, 1}));                     // front face 8 away
  const glm::ivec2 size = window_->DrawableSize();
  const auto overdraw = renderer_->MeasureOverdraw(frame_, size.x, size.y);
  renderer_->SetBackfaceCulling(false);
  ASSERT_GT(overdraw.shaded, 0.05);
  EXPECT_NEAR(overdraw.rasterized / overdraw.shaded, 2.0, 0.05);
}

TEST_F(GlRendererTest, RoundedRectFillsItsRectButNotItsCorners) {
  frame_.has3d = false;
  AddImage({40, 40, 200, 100}, {1, 1, 0, 1}).image.cornerRadius = 30.0f;
  Draw();
  const Rgb yellow{255, 255, 0};
  EXPECT_TRUE(Near(At(140, 90), yellow));
  EXPECT_TRUE(Near(At(42, 90), yellow));  // straight edge
  EXPECT_TRUE(Near(At(140, 41), yellow));
  EXPECT_TRUE(Near(At(42, 42), kBlack));  // cut corner
  EXPECT_TRUE(Near(At(237, 137), kBlack));
  EXPECT_TRUE(Near(At(245, 90), kBlack));  // outside
}

TEST_F(GlRendererTest, RadialFillIsAClockwisePieFromTwelve) {
  frame_.has3d = false;
  struct Case {
    float fill;
    bool topRight, bottomRight, bottomLeft, topLeft;
  } cases[] = {
      {0.5f, true, true, false, false},
      {0.25f, true, false, false, false},
      {0.75f, true, true, true, false},
      {1.0f, true, true, true, true},
  };
  for (const Case& c : cases) {
    frame_.ui.clear();
    UiCommand& dial = AddImage({170, 380, 200, 200}, {1, 0, 1, 1});  // centre (270, 480)
    dial.image.radial = true;
    dial.image.radialFill = c.fill;
    Draw();
    const Rgb magenta{255, 0, 255};
    EXPECT_EQ(Near(At(320, 430), magenta), c.topRight) << c.fill;
    EXPECT_EQ(Near(At(320, 530), magenta), c.bottomRight) << c.fill;
    EXPECT_EQ(Near(At(220, 530), magenta), c.bottomLeft) << c.fill;
    EXPECT_EQ(Near(At(220, 430), magenta), c.topLeft) << c.fill;
  }
}

TEST_F(GlRendererTest, RotationTurnsAboutTheCentreCounterClockwise) {
  frame_.has3d = false;
  UiCommand& bar = AddImage({170, 470, 200, 20}, {1, 1, 1, 1});  // centre (270, 480)
  bar.image.rotation = 45.0f;
  Draw();
  // The right end swings up: (270 + 80 cos 45, 480 - 80 sin 45).
  EXPECT_TRUE(Near(At(326, 424), {255, 255, 255}));
  EXPECT_TRUE(Near(At(326, 536), kBlack));
  EXPECT_TRUE(Near(At(350, 480), kBlack));
}

TEST_F(GlRendererTest, ClipCutsImagesAndText) {
  frame_.has3d = false;
  UiCommand& im = AddImage({0, 0, 540, 960}, {1, 1, 1, 1});
  im.image.clip.enabled = true;
  im.image.clip.rect = {100, 100, 50, 50};
  UiCommand& text = AddText({0, 400, 540, 100}, "MMMMMMMMMM");
  text.text.clip.enabled = true;
  text.text.clip.rect = {0, 400, 270, 100};
  Draw();
  EXPECT_TRUE(Near(At(125, 125), {255, 255, 255}));
  EXPECT_TRUE(Near(At(160, 125), kBlack));
  EXPECT_GT(CountBright(0, 400, 270, 100), 500);
  EXPECT_EQ(CountBright(270, 400, 270, 100, 10), 0);
}

// Small text keeps every glyph wherever it falls between pixels: a thin stroke ("l" at 8 to 12 pixels,
// as the achievement rows at 960 x 540) is never sampled away.
TEST_F(GlRendererTest, SmallTextLosesNoGlyphAtAnyPixelOffset) {
  frame_.has3d = false;
  for (float size : {8.0f, 9.0f, 10.0f, 12.0f}) {
    frame_.ui.clear();
    for (int i = 0; i < 16; ++i) {
      UiCommand& c = AddText({20.0f + 30.0f * float(i) + float(i) / 16.0f, 200.0f, 30.0f, 40.0f}, "l");
      c.text.size = size;
    }
    Draw();
    for (int i = 0; i < 16; ++i) {
      int brightest = 0;
      for (int y = 200; y < 240; ++y)
        for (int x = 20 + 30 * i; x < 50 + 30 * i; ++x) brightest = std::max(brightest, At(x, y).r);
      EXPECT_GE(brightest, 110) << "size " << size << ", offset " << i << "/16 of a pixel";
    }
  }
}

TEST_F(GlRendererTest, TextFollowsItsAlignment) {
  frame_.has3d = false;
  struct Case {
    eng::TextAlign align;
    int inkFrom, inkTo;  // x range that must hold all ink
  } cases[] = {
      {eng::TextAlign::Left, 40, 200}, {eng::TextAlign::Center, 190, 350}, {eng::TextAlign::Right, 340, 500}};
  for (const Case& c : cases) {
    frame_.ui.clear();
    AddText({40, 300, 460, 100}, "Știință", c.align);
    Draw();
    const int inside = CountBright(c.inkFrom, 300, c.inkTo - c.inkFrom, 100);
    const int all = CountBright(0, 250, 540, 200);
    EXPECT_GT(inside, 800) << int(c.align);
    EXPECT_EQ(inside, all) << int(c.align);
    EXPECT_EQ(CountBright(40, 300, 460, 25, 10), 0) << "vertically centred: top band empty";
  }
}

TEST_F(GlRendererTest, PicturesDrawTheirTexelsAndMissingOnesTheirColour) {
  frame_.has3d = false;
  AddImage({0, 0, 200, 100}, {1, 1, 1, 1}).image.picture = "Pics/halves.png";
  AddImage({0, 200, 200, 100}, {0, 1, 0, 1}).image.picture = "Pics/none.png";
  Draw();
  Draw();
  EXPECT_TRUE(Near(At(20, 50), kRed));
  EXPECT_TRUE(Near(At(180, 50), kBlue));
  EXPECT_TRUE(Near(At(100, 250), kGreen));
  ASSERT_EQ(logs_.size(), 1u);
  EXPECT_NE(logs_[0].find("Pics/none.png"), std::string::npos);
}

// A picture that arrives after it was first drawn as missing (the page's later assets) shows once the
// renderer is told to look again; until then it keeps its colour.
TEST_F(GlRendererTest, APictureArrivingLaterShowsOnceTheRendererLooksAgain) {
  frame_.has3d = false;
  AddImage({0, 200, 200, 100}, {1, 1, 1, 1}).image.picture = "Pics/later.png";
  Draw();
  EXPECT_TRUE(Near(At(100, 250), Rgb{255, 255, 255}));
  const uint8_t px[8] = {255, 0, 0, 255, 0, 0, 255, 255};
  stbi_write_png((std::filesystem::path(AssetDir()) / "Pics/later.png").c_str(), 2, 1, 4, px, 8);
  Draw();
  EXPECT_TRUE(Near(At(100, 250), Rgb{255, 255, 255})) << "a missing picture is not looked for every frame";
  renderer_->RetryMissingPictures();
  Draw();
  Draw();
  EXPECT_TRUE(Near(At(20, 250), kRed));
  EXPECT_TRUE(Near(At(180, 250), kBlue));
}

TEST_F(GlRendererTest, UiBatchesConsecutiveCommandsOfOneKindIntoOneDraw) {
  // Plain fills, texts and pictures each have their own shader: a run of one kind is one draw.
  AddBox({0, 0, 0}, 1.0f, AddMaterial({1, 0, 0, 1}));
  AddBox({2, 0, 0}, 1.0f, AddMaterial({1, 0, 0, 1}));
  AddImage({10, 10, 100, 40}, {0, 0, 1, 1}).image.cornerRadius = 8.0f;
  AddImage({10, 60, 100, 40}, {0, 0, 1, 1});
  AddText({10, 10, 100, 40}, "Play");
  AddText({10, 60, 100, 40}, "Shop");
  AddImage({10, 110, 100, 40}, {0, 1, 0, 1});
  Draw();
  EXPECT_EQ(renderer_->DrawCallsLastFrame(), 1 + 3);  // the two red boxes are one instanced draw
  EXPECT_TRUE(Near(At(60, 130), kGreen)) << "the fill after the texts is drawn";
}

TEST_F(GlRendererTest, UnusedMeshesLeaveTheCache) {
  frame_.has3d = true;
  auto other = MakeCube();
  DrawItem item;
  item.mesh = other.get();
  frame_.opaque.push_back(item);
  Draw();
  EXPECT_GE(renderer_->CachedMeshCount(), 1u);
  frame_.opaque.clear();
  for (uint64_t i = 0; i < plat::GlRenderer::kMeshEvictFrames + 61; ++i) renderer_->Render(frame_, 8, 8);
  EXPECT_EQ(renderer_->CachedMeshCount(), 0u);
}

TEST_F(GlRendererTest, BrokenMeshIsSkippedAndLoggedOnce) {
  Mesh bad;
  bad.name = "bad";
  bad.vertices.resize(3);
  bad.indices = {0, 1, 7};
  DrawItem item;
  item.mesh = &bad;
  frame_.opaque.push_back(item);
  AddBox({0, 0, 0}, 2.0f, AddMaterial({1, 0, 0, 1}));
  Draw();
  Draw();
  EXPECT_TRUE(Near(At(270, 480), kRed));
  EXPECT_EQ(renderer_->DrawCallsLastFrame(), 1);
  EXPECT_EQ(logs_.size(), 1u);
}

TEST_F(GlRendererTest, TheAutomaticScaleCanFollowFrameCostsTheCallerMeasures) {
  // As in the browser: the drawing happens out of the renderer's sight, the page times its frames.
  renderer_->SetAutoRenderScaleByFrameCost(20.0f);
  AddBox({0, 0, 0}, 2.0f, AddMaterial({1, 0, 0, 1}));
  for (int i = 0; i < 3 * plat::RenderScaleGovernor::kWindow; ++i) Draw();
  EXPECT_FLOAT_EQ(renderer_->RenderScale(), 1.0f) << "its own timing does not count";
  for (int i = 0; i < plat::RenderScaleGovernor::kWindow; ++i) renderer_->ReportFrameCost(40.0f);
  const float lowered = renderer_->RenderScale();
  EXPECT_LT(lowered, 1.0f);
  for (int i = 0; i < plat::RenderScaleGovernor::kWindow; ++i) renderer_->ReportFrameCost(17.0f);
  EXPECT_FLOAT_EQ(renderer_->RenderScale(), lowered) << "cheaper frames keep the step";
  Draw();
  EXPECT_TRUE(Near(At(270, 480), kRed));
  renderer_->SetAutoRenderScale(true);  // timed by the renderer again: reports are ignored
  renderer_->ReportFrameCost(500.0f);
  EXPECT_FLOAT_EQ(renderer_->RenderScale(), 1.0f);
  renderer_->SetRenderScale(1.0f);
}

// Every object of the context gone, as a browser's lost WebGL context leaves it.
void DeleteEveryGlName() {
  for (GLuint id = 1; id < 4096; ++id) {
    glDeleteTextures(1, &id);
    glDeleteBuffers(1, &id);
    glDeleteVertexArrays(1, &id);
    glDeleteSamplers(1, &id);
    glDeleteFramebuffers(1, &id);
    glDeleteRenderbuffers(1, &id);
    if (glIsProgram(id)) glDeleteProgram(id);
  }
  while (glGetError() != GL_NO_ERROR) {
  }
}

TEST_F(GlRendererTest, ARebuiltRendererDrawsTheSameFrame) {
  // Everything the renderer keeps on the GPU: a textured mesh in the smaller scene target, text (the font
  // atlas), a picture and a plain fill.
  AddRedTexturedCube();
  AddBox({2.5f, 0, 0}, 1.0f, AddMaterial({0, 1, 0, 1}));
  AddText({10, 10, 300, 60}, "Play again");
  AddImage({10, 100, 40, 40}, {1, 1, 1, 1}).image.picture = "Pics/halves.png";
  AddImage({60, 100, 40, 40}, {0, 0, 1, 1});
  renderer_->SetRenderScale(0.5f);
  Draw();
  const std::vector<uint8_t> before = pixels_;
  ASSERT_TRUE(Near(At(270, 480), kRed));
  for (const bool lost : {false, true}) {
    if (lost) DeleteEveryGlName();
    std::string error;
    ASSERT_TRUE(renderer_->Rebuild(lost, &error)) << error;
    EXPECT_EQ(renderer_->CachedMeshCount(), 0u) << "meshes are uploaded again on their next use";
    Draw();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << lost;
    EXPECT_TRUE(pixels_ == before) << (lost ? "after a lost context" : "after a rebuild");
  }
  renderer_->SetRenderScale(1.0f);
}

TEST_F(GlRendererTest, SavePngWritesTheFrame) {
  AddBox({0, 0, 0}, 2.0f, AddMaterial({1, 0, 0, 1}));
  const glm::ivec2 size = window_->DrawableSize();
  renderer_->Render(frame_, size.x, size.y);
  const std::string path = AssetDir() + "/shot.png";
  std::string error;
  ASSERT_TRUE(window_->SavePng(path, &error)) << error;
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

}  // namespace
