// One game-like frame through the GL backend offscreen: ~150 lit, fogged, curved cubes and a dozen UI commands.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <new>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>

#include "bench/AllocCounter.h"
#include "platform/sdl/GlRenderer.h"
#include "platform/sdl/SdlWindow.h"

namespace {

// Each face gets its own four vertices, because a corner shared between faces could hold only one
// normal: 24 vertices and 36 indices in all. Positions run from -0.5 to 0.5 on each axis, so an
// item's scale is its size in world units.
std::shared_ptr<eng::Mesh> MakeCube() {
  auto mesh = std::make_shared<eng::Mesh>();
  const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const glm::vec3& n : normals) {
    // The helper axis must not be parallel to the normal, or the cross product would be zero. With
    // v = n x u, u x v gives n back, so the corners run counter-clockwise seen from outside on all
    // six faces, which back-face culling relies on.
    const glm::vec3 u = glm::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    const glm::vec3 v = glm::cross(n, u);
    // Taken before the face's vertices are added: the third face starts at 8 and is indexed 8, 9,
    // 10 and 8, 10, 11.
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
  return mesh;
}

// The draw items hold raw pointers to the cube and into the materials vector, so a Scene must
// outlive any use of its frame, and a copy's items would still point into the original.
struct Scene {
  std::shared_ptr<eng::Mesh> cube = MakeCube();
  std::vector<eng::Material> materials;
  eng::RenderFrame frame;

  Scene() {
    // Sized once before any item takes an address; growing the vector later could leave those
    // pointers dangling.
    materials.resize(6);
    const glm::vec4 colors[6] = {{0.45f, 0.75f, 0.35f, 1}, {0.8f, 0.7f, 0.5f, 1}, {0.8f, 0.2f, 0.2f, 1},
                                 {1.0f, 0.85f, 0.1f, 1},   {0.3f, 0.5f, 0.9f, 0.5f}, {0.6f, 0.4f, 0.3f, 1}};
    for (int i = 0; i < 6; ++i) materials[size_t(i)].color = colors[i];
    materials[4].transparent = true;
    materials[3].unlit = true;
    eng::RenderFrame& f = frame;
    f.has3d = true;
    f.camera.position = {0, 5, -6};
    f.camera.view = glm::lookAt(f.camera.position, glm::vec3(0, 1, 12), glm::vec3(0, 1, 0));
    f.camera.farClip = 200;
    f.curve.enabled = true;
    // Scale is applied before translation, so positions stay in world units. The material's
    // transparent flag picks the list.
    const auto add = [&](glm::vec3 pos, glm::vec3 scale, int mat) {
      eng::DrawItem item;
      item.mesh = cube.get();
      item.material = &materials[size_t(mat)];
      item.model = glm::scale(glm::translate(glm::mat4(1.0f), pos), scale);
      (materials[size_t(mat)].transparent ? f.transparent : f.opaque).push_back(item);
    };
    // Slabs 5 long at a spacing of 5 meet without gaps, their tops at y = 0.
    for (int i = 0; i < 40; ++i) add({0, -0.5f, float(i) * 5.0f}, {9, 1, 5}, i % 2);          // track
    for (int i = 0; i < 40; ++i) add({(i % 2 ? -8.f : 8.f), 1.5f, float(i) * 5.0f}, {3, 4, 3}, 5);  // scenery
    for (int i = 0; i < 30; ++i) add({float(i % 3 - 1) * 3.0f, 0.5f, 8.0f + float(i) * 6.0f}, {2, 1.5f, 1}, 2);
    for (int i = 0; i < 36; ++i) add({float(i % 3 - 1) * 3.0f, 1.0f, 4.0f + float(i) * 4.0f}, {0.6f, 0.6f, 0.2f}, 3);
    // The camera sits at z = -6 looking towards +z, so 30, 24, 18, 12 is farthest first.
    for (int i = 0; i < 4; ++i) add({3.0f, 1.5f, 30.0f - float(i) * 6.0f}, {2, 3, 0.3f}, 4);  // back to front

    // The returned reference points into the ui vector and holds only until the next command is
    // pushed, so callers finish their changes first.
    const auto image = [&](glm::vec4 rect, glm::vec4 color, float radius) -> eng::UiImage& {
      eng::UiCommand c;
      c.image.rect = rect;
      c.image.color = color;
      c.image.cornerRadius = radius;
      f.ui.push_back(c);
      return f.ui.back().image;
    };
    const auto text = [&](glm::vec4 rect, const char* s, float size, eng::TextAlign align) {
      eng::UiCommand c;
      c.kind = eng::UiCommand::Kind::Text;
      c.text.rect = rect;
      c.text.text = s;
      c.text.size = size;
      c.text.align = align;
      c.text.bold = true;
      f.ui.push_back(c);
    };
    image({10, 10, 220, 60}, {0, 0, 0, 0.4f}, 16);
    text({20, 10, 200, 60}, "12 345", 40, eng::TextAlign::Left);
    image({310, 10, 220, 60}, {0, 0, 0, 0.4f}, 16);
    text({320, 10, 200, 60}, "Monede: 87", 32, eng::TextAlign::Right);
    image({470, 90, 60, 60}, {1, 1, 1, 0.9f}, 30);
    text({470, 90, 60, 60}, "II", 28, eng::TextAlign::Center);
    eng::UiImage& dial = image({200, 380, 140, 140}, {1, 0.8f, 0.2f, 0.9f}, 0);
    dial.radial = true;
    dial.radialFill = 0.62f;
    text({200, 380, 140, 140}, "3", 72, eng::TextAlign::Center);
    image({60, 820, 420, 100}, {0.15f, 0.6f, 0.25f, 0.95f}, 24);
    text({60, 820, 420, 100}, "Continuă? Ștefan și Țara", 36, eng::TextAlign::Center);
    image({20, 740, 120, 40}, {0.9f, 0.3f, 0.3f, 1}, 8).rotation = 12.0f;
    text({20, 700, 500, 30}, "ăâîșț ĂÂÎȘȚ ş ţ — “quoted” …", 24, eng::TextAlign::Left);
  }
};

// The renderer is declared after the window, so it is destroyed first, while the window still
// exists. If either creation fails the renderer stays null, which is all callers need to test.
struct Fixture {
  std::unique_ptr<plat::SdlWindow> window;
  std::unique_ptr<plat::GlRenderer> renderer;
  Scene scene;
  Fixture() {
    // The final 0 keeps a driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    window = plat::SdlWindow::Create({}, &error);
    if (!window) return;
    renderer = plat::GlRenderer::Create({}, &error);
    // Presence alone counts: even BENCH_CULL=0 turns culling on.
    if (renderer && std::getenv("BENCH_CULL")) renderer->SetBackfaceCulling(true);
  }
};

Fixture& Get() {
  // Built on the first call and shared by all repetitions.
  static Fixture f;
  return f;
}

void BM_GameFrame540x960(benchmark::State& state) {
  Fixture& f = Get();
  if (!f.renderer) {
    state.SkipWithError("no GL context");
    return;
  }
  const glm::ivec2 size = f.window->DrawableSize();
  f.renderer->Render(f.scene.frame, size.x, size.y);  // uploads happen here, not in the timed frames
  glFinish();
  f.renderer->Render(f.scene.frame, size.x, size.y);
  glFinish();
  const long before = bench::Allocations();
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    f.renderer->Render(f.scene.frame, size.x, size.y);
    // Without waiting here, the time could cover little more than issuing the GL calls.
    glFinish();
    auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    f.window->Swap();
  }
  // A total, not an average: it is a per-frame figure only because each repetition runs one
  // iteration.
  state.counters["news"] = double(bench::Allocations() - before);
  state.counters["draws"] = f.renderer->DrawCallsLastFrame();
  if (const char* shot = std::getenv("BENCH_SCREENSHOT")) f.window->SavePng(shot);
}
// One frame per repetition makes the reported aggregates describe the spread over 100 single
// frames.
BENCHMARK(BM_GameFrame540x960)->Iterations(1)->Repetitions(100)->ReportAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

