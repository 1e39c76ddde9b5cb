// The view's cost on this machine's software renderer: one whole frame of a
// sample level at 1280 × 720 (walk, draw, finish), the darkest and richest level
// with the flashlight's shadows, the same with 32 point lights, and the scene walk alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "host/files/content.hpp"
#include "host/platform/store.hpp"
#include "host/runtime.hpp"
#include "view/gl.hpp"
#include "view/headless.hpp"
#include "view/renderer.hpp"
#include "view/shot.hpp"

namespace {

using namespace dread;

// CPU seconds of the whole process, the software renderer's threads included: on a shared machine
// a frame's wall time depends on how many cores are free, its work does not.
double processSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A sample level, loaded and run a second, so that its fade is over and its HUD is up.
// `error` says why there is no scene to draw (the benchmark skips, never crashes).
struct Level {
  Content content;
  Store store{":memory:"};
  std::unique_ptr<Runtime> rt;
  std::string error;
  explicit Level(const char* scene) {
    Diagnostics d;
    auto index = content.load(DREAD_CONTENT_DIR, d) ? content.indexOf(scene) : std::nullopt;
    if (!index) {
      error = std::string("no scene '") + scene + "' in " + DREAD_CONTENT_DIR + (d.empty() ? "" : ": " + d.front().format());
      return;
    }
    rt = std::make_unique<Runtime>(content, store);
    rt->loadSceneNow(*index, d);
    if (!rt->scene()) {
      error = std::string("scene '") + scene + "' does not load" + (d.empty() ? "" : ": " + d.front().format());
      return;
    }
    for (int i = 0; i < 60; ++i) rt->frame();
  }
};

// The sample level with the most to draw (DREAD_BENCH_SCENE names another).
const char* const kLevel = [] {
  const char* s = std::getenv("DREAD_BENCH_SCENE");
  return s && *s ? s : "level3";
}();

void frameOf(benchmark::State& state, const char* scene) {
  std::string error;
  auto gl = view::HeadlessContext::create(1280, 720, error);
  if (!gl) {
    state.SkipWithError(error.c_str());
    return;
  }
  Level level(scene);
  if (!level.error.empty()) return state.SkipWithError(level.error.c_str());
  view::SceneRenderer renderer(view::fontFolders(DREAD_CONTENT_DIR));
  if (!renderer.init(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  gl->bind();
  const double cpu0 = processSeconds();
  for (auto _ : state) {
    renderer.render(*level.rt->scene(), {0, 0, 1280, 720});
    glFinish();
  }
  state.counters["all_threads_cpu_ms"] = (processSeconds() - cpu0) * 1e3 / static_cast<double>(state.iterations());
  const auto& f = renderer.lastFrame();
  state.counters["meshes"] = static_cast<double>(f.meshes.size());
  state.counters["ui"] = static_cast<double>(f.ui.size());
  state.SetLabel(gl->renderer());
}
void BM_FrameOfALevel(benchmark::State& state) { frameOf(state, kLevel); }
BENCHMARK(BM_FrameOfALevel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Level 2, the house: the most meshes and lights of the sample levels, dark, the flashlight on and shadowing.
void BM_FrameOfTheDarkestRichestLevel(benchmark::State& state) { frameOf(state, "level2"); }
BENCHMARK(BM_FrameOfTheDarkestRichestLevel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same frame with 32 point lights along the hall (each mesh shaded by the 8 first that reach it).
void BM_FrameWith32Lights(benchmark::State& state) {
  std::string error;
  auto gl = view::HeadlessContext::create(1280, 720, error);
  if (!gl) {
    state.SkipWithError(error.c_str());
    return;
  }
  Level level("level2");
  if (!level.error.empty()) return state.SkipWithError(level.error.c_str());
  view::SceneRenderer renderer(view::fontFolders(DREAD_CONTENT_DIR));
  if (!renderer.init(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  gl->bind();
  view::Frame frame;
  view::walkScene(*level.rt->scene(), view::viewCamera(), 1280, 720, frame);
  while (frame.lights.size() < view::kMaxLights) {
    view::LightItem l;
    const float i = static_cast<float>(frame.lights.size());
    l.position = frame.eye + glm::vec3(i * 0.37f - 6.0f, 1.5f, 2.0f + i * 1.1f);
    l.color = glm::vec3(1.0f, 0.8f, 0.6f);
    l.intensity = 0.5f;
    l.range = 5.0f;
    frame.lights.push_back(l);
  }
  const double cpu0 = processSeconds();
  for (auto _ : state) {
    renderer.draw(frame, {0, 0, 1280, 720});
    glFinish();
  }
  state.counters["all_threads_cpu_ms"] = (processSeconds() - cpu0) * 1e3 / static_cast<double>(state.iterations());
  state.counters["lights"] = static_cast<double>(frame.lights.size());
  state.SetLabel(gl->renderer());
}
BENCHMARK(BM_FrameWith32Lights)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The main menu: texts and images over the consent dialog, the UI's share of a frame.
void BM_FrameOfTheMainMenu(benchmark::State& state) { frameOf(state, "level0"); }
BENCHMARK(BM_FrameOfTheMainMenu)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SceneWalk(benchmark::State& state) {
  Level level(kLevel);
  if (!level.error.empty()) return state.SkipWithError(level.error.c_str());
  view::Frame frame;
  for (auto _ : state) {
    view::walkScene(*level.rt->scene(), view::viewCamera(), 1280, 720, frame);
    benchmark::DoNotOptimize(frame.meshes.data());
  }
  state.counters["meshes"] = static_cast<double>(frame.meshes.size());
  state.counters["ui"] = static_cast<double>(frame.ui.size());
}
BENCHMARK(BM_SceneWalk)->Unit(benchmark::kMicrosecond);

}  // namespace
