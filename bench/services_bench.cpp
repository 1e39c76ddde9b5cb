// Costs of the services the map view leans on every frame: one UI ray cast per
// shown marker, and the fog's brush of pixel reads and writes followed by one
// upload of the picture.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/runtime.hpp"
#include "host/core/scene.hpp"
#include "host/platform/store.hpp"
#include "host/platform/texture.hpp"
#include "host/platform/ui.hpp"

using namespace dread;

namespace {

// A canvas with a map image and N marker icons on it, each with a caption.
void BM_RaycastOverMarkers(benchmark::State& state) {
  Content content;
  Store store(":memory:");
  Runtime rt(content, store);
  auto s = std::make_unique<Scene>("bench", 0);
  GameObject& canvas = s->createObject("Canvas");
  canvas.add<Canvas>().screenSize = {1280, 720};
  GameObject& map = s->createObject("Map", &canvas);
  auto& mr = map.add<RectTransform>();
  mr.sizeDelta = {1024, 512};
  map.add<Image>();
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    GameObject& icon = s->createObject("Marker", &map);
    auto& r = icon.add<RectTransform>();
    r.anchorMin = r.anchorMax = {0, 0};
    r.anchoredPosition = {static_cast<float>((i * 37) % 1000), static_cast<float>((i * 53) % 500)};
    r.sizeDelta = {32, 32};
    icon.add<Image>();
    GameObject& caption = s->createObject("Caption", &icon);
    caption.add<RectTransform>().sizeDelta = {100, 16};
    caption.add<Text>();
  }
  rt.startScene(std::move(s));
  std::vector<RaycastResult> results;
  for (auto _ : state) {
    RaycastAll({640, 360}, results);
    benchmark::DoNotOptimize(results.data());
    results.clear();
  }
  state.SetItemsProcessed(state.iterations() * (2 * n + 2));
}
BENCHMARK(BM_RaycastOverMarkers)->Arg(8)->Arg(32)->Arg(128);

// The fog brush (a diamond of half width 12: up to 576 pixels read and written) and one upload.
void BM_BrushAndApply(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  Texture2D t(side, side);
  int x0 = side / 2;
  for (auto _ : state) {
    const int h = 12;
    for (int i = -h; i < h; ++i)
      for (int j = -h; j < h; ++j) {
        if (std::abs(i) + std::abs(j) > h) continue;
        glm::vec4 c = t.GetPixel(x0 + j, side / 2 + i);
        c.a = (std::abs(i) <= 6 && std::abs(j) <= 6) ? 1.0f : std::max(c.a, 0.5f);
        t.SetPixel(x0 + j, side / 2 + i, c);
      }
    t.Apply();
    x0 = (x0 + 1) % side;
  }
}
BENCHMARK(BM_BrushAndApply)->Arg(256)->Arg(512)->Arg(1024);

}  // namespace
