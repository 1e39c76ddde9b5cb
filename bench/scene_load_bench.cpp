// Reading a scene file: objects with a volume and a reference each to another object, at 1,000,
// 10,000 and 20,000 objects (the cost should grow in a straight line).
#include <benchmark/benchmark.h>

#include <string>

#include "host/files/content.hpp"
#include "host/files/scenefile.hpp"

namespace {

std::string sceneText(int64_t n) {
  std::string s = "objects:\n";
  for (int64_t i = 0; i < n; ++i) {
    const std::string id = std::to_string(i);
    s += "  - name: Obj" + id + "\n    position: [" + std::to_string(i % 100) + ", 0, " + std::to_string(i / 100) +
         "]\n    components:\n      - BoxCollider: {size: [1, 1, 1], isTrigger: true}\n"
         "      - DoorScript: {lockedText: Obj" + std::to_string((i * 7919) % n) + "}\n";
  }
  return s;
}

void BM_SceneLoad(benchmark::State& state) {
  const std::string text = sceneText(state.range(0));
  dread::Content content;
  for (auto _ : state) {
    dread::Diagnostics diags;
    auto scene = dread::loadSceneText(text, "bench.yaml", "bench", 0, content, diags);
    if (!scene || !diags.empty()) {
      state.SkipWithError(diags.empty() ? "the scene did not load" : diags.front().format().c_str());
      break;
    }
    benchmark::DoNotOptimize(scene);
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SceneLoad)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
