// An autoplayed run rendered offscreen (Mesa's software renderer): the phone-class budget is 16.7 ms a
// frame and at most 40 draw calls. Pin it as a phone would be: taskset -c 0,1 with LP_NUM_THREADS=2.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "platform/desktop/SdlWindow.h"
#include "platform/gl/GlRenderer.h"

namespace {

// Processor time of every thread of the process (the GL's own included), in milliseconds: steadier than
// the wall clock on a shared machine.
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// The median frame of nothing but the clear at this size, timed as the run's frames are: the floor the
// rasterizer sets whatever the game draws.
double BareClearMs(plat::GlRenderer& renderer, plat::SdlWindow& window, glm::ivec2 size, int frames) {
  eng::RenderFrame bare;
  bare.has3d = true;
  std::vector<double> ms;
  for (int i = 0; i < frames; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    renderer.Render(bare, size.x, size.y);
    glFinish();
    const auto t1 = std::chrono::steady_clock::now();
    window.Swap();
    if (i >= 30) ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  return Percentile(ms, 0.5);
}

void BM_AutoplayedRunRendered(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  plat::SdlWindow::Options wo;
  wo.width = int(state.range(0));
  wo.height = int(state.range(1));
  wo.vsync = false;
  std::string error;
  auto window = plat::SdlWindow::Create(wo, &error);
  auto renderer = window ? plat::GlRenderer::Create({}, &error) : nullptr;
  if (!renderer) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  renderer->SetBackfaceCulling(true);  // as the game draws
  if (state.range(2) == 0)
    renderer->SetAutoRenderScale(true);  // as `[render] scale = "auto"` sets it
  else
    renderer->SetRenderScale(float(state.range(2)) / 100.0f);
  const bool passes = std::getenv("NORRIK_BENCH_PASSES") != nullptr;
  renderer->SetPassTiming(passes);
  const glm::ivec2 size = window->DrawableSize();
  for (auto _ : state) {
    app::GameSession::Config c;
    c.seed = 11;
    c.echoLog = false;
    app::GameSession session(c);
    session.StepUntilScene("Game", 11.0f);  // past the loading scene
    session.engine().SetScreenSize(size.x, size.y);
    app::Autoplay bot(session.engine());
    for (int i = 0; i < 240; ++i) {  // into the run before timing
      bot.BeforeFrame();
      session.StepFixed();
    }
    eng::RenderFrame frame;
    std::vector<double> ms;
    std::vector<double> draws;
    plat::GlRenderer::Overdraw overdraw;
    int overdrawSamples = 0;
    std::vector<double> cpuMs, submitMs, clearMs, sceneMs, upscaleMs, uiMs;
    for (int i = 0; i < 360; ++i) {
      bot.BeforeFrame();
      session.StepFixed();
      const auto t0 = std::chrono::steady_clock::now();
      const double cpu0 = ProcessCpuMs();
      session.engine().Gather(frame);
      renderer->Render(frame, size.x, size.y);
      const auto tSubmit = std::chrono::steady_clock::now();
      glFinish();
      const auto t1 = std::chrono::steady_clock::now();
      const double cpu1 = ProcessCpuMs();
      window->Swap();
      if (i >= 30) {
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        cpuMs.push_back(cpu1 - cpu0);
        submitMs.push_back(std::chrono::duration<double, std::milli>(tSubmit - t0).count());
        const plat::GlRenderer::PassTimes& p = renderer->PassTimesLastFrame();
        clearMs.push_back(p.clear);
        sceneMs.push_back(p.scene);
        upscaleMs.push_back(p.upscale);
        uiMs.push_back(p.ui);
      }
      draws.push_back(renderer->DrawCallsLastFrame());
      if (i % 30 == 29) {  // untimed: fragments per pixel of the 3D pass at full size
        const plat::GlRenderer::Overdraw o = renderer->MeasureOverdraw(frame, size.x, size.y);
        overdraw.shaded += o.shaded;
        overdraw.rasterized += o.rasterized;
        ++overdrawSamples;
      }
    }
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p95_ms"] = Percentile(ms, 0.95);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
    const double samples = std::max(overdrawSamples, 1);
    state.counters["shaded_per_px"] = overdraw.shaded / samples;
    state.counters["rasterized_per_px"] = overdraw.rasterized / samples;
    state.counters["draws"] = Percentile(draws, 0.5);  // per frame, the interface's included
    state.counters["max_draws"] = Percentile(draws, 1.0);
    const double clear = BareClearMs(*renderer, *window, size, 360);
    state.counters["bare_clear_ms"] = clear;
    state.counters["over_bare_clear"] = clear > 0 ? Percentile(ms, 0.5) / clear : 0;
    state.counters["final_scale"] = renderer->RenderScale();
    state.counters["cpu_ms"] = Percentile(cpuMs, 0.5);        // all threads' processor time per frame
    state.counters["submit_ms"] = Percentile(submitMs, 0.5);  // gathering and GL calls, before the GL draws
    if (passes) {  // each pass waited for on its own: the medians add up to more than a frame
      state.counters["clear_ms"] = Percentile(clearMs, 0.5);
      state.counters["scene_ms"] = Percentile(sceneMs, 0.5);
      state.counters["upscale_ms"] = Percentile(upscaleMs, 0.5);
      state.counters["ui_ms"] = Percentile(uiMs, 0.5);
    }
  }
}
// Arguments: width, height and the render scale of the 3D pass in percent, 0 for the automatic scale.
BENCHMARK(BM_AutoplayedRunRendered)
    ->Args({540, 960, 100})
    ->Args({1080, 1920, 100})
    ->Args({540, 960, 0})
    ->Args({1080, 1920, 0})
    ->Args({1080, 1920, 75})
    ->Args({1080, 1920, 50})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
