// Reading a scene file (parse, build, check). BM_SceneLoad: flat objects with a
// volume and a reference each to another object, at 1,000, 10,000 and 20,000
// objects. BM_SceneLoadLevel: what a level holds, rooms of ten objects with
// rotations and tags, volumes, doors referring to objects of other rooms by path
// and fuses whose event calls a counter. BM_SceneCheckReferences: 20,000 objects
// each referring to an object three levels down. Each should grow in a straight
// line: references resolve through an index built once per load.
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

std::string levelText(int64_t n) {
  const int64_t rooms = (n + 9) / 10;
  std::string s = "objects:\n  - name: HUD\n    children:\n      - name: FuseLabel\n        components:\n"
                  "          - Text: {text: \"0\"}\n          - FuseMission: {textObj: HUD, Obj1: Room0, Obj2: HUD/FuseLabel}\n";
  for (int64_t r = 0; r < rooms; ++r) {
    const std::string room = "Room" + std::to_string(r);
    s += "  - name: " + room + "\n    position: [" + std::to_string(r % 50 * 10) + ", 0, " + std::to_string(r / 50 * 10) +
         "]\n    children:\n";
    for (int64_t k = 0; k < 10 && r * 10 + k < n; ++k) {
      const int64_t other = (r * 7919 + k * 31) % rooms;
      s += "      - name: Item" + std::to_string(k) + "\n        tag: " + (k == 0 ? "Fuse" : "Untagged") +
           "\n        position: [" + std::to_string(k) + ", 0.5, 1]\n        rotation: [0, " + std::to_string(k * 36) +
           ", 0]\n        components:\n          - BoxCollider: {size: [1, 2, 0.2], isTrigger: " + (k == 0 ? "true" : "false") +
           "}\n";
      if (k == 0)
        s += "          - FuseCollect: {onDie: [HUD/FuseLabel/FuseMission.GetThoseFuses]}\n";
      else
        s += "          - DoorScript: {lockedText: Room" + std::to_string(other) + "/Item" + std::to_string(9 - k) + "}\n";
    }
  }
  return s;
}

// Each object refers to the deepest of three nested objects of another.
std::string referencesText(int64_t n) {
  std::string s = "objects:\n";
  for (int64_t i = 0; i < n; ++i) {
    s += "  - name: O" + std::to_string(i) + "\n    children:\n      - name: A\n        children:\n          - name: B\n"
         "            components:\n              - DoorScript: {lockedText: O" + std::to_string((i * 7919 + 1) % n) + "/A/B}\n";
  }
  return s;
}

void load(benchmark::State& state, const std::string& text) {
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

void BM_SceneLoad(benchmark::State& state) { load(state, sceneText(state.range(0))); }
BENCHMARK(BM_SceneLoad)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_SceneLoadLevel(benchmark::State& state) { load(state, levelText(state.range(0))); }
BENCHMARK(BM_SceneLoadLevel)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_SceneCheckReferences(benchmark::State& state) { load(state, referencesText(state.range(0))); }
BENCHMARK(BM_SceneCheckReferences)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
