// The fog of war on a 1024 x 1024 map picture with the default brush: one
// uncover (goal: at most 2 µs); GetMap after one uncover against GetMap with
// nothing written (its cost follows the pixels written since the last call,
// not the picture's size; goal: at most twice one uncover); and the start-up of
// the manager from a stored trail of 10,000 records.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "bench/world.hpp"
#include "host/core/scene.hpp"
#include "host/platform/texture.hpp"
#include "map/manage_map.hpp"
#include "map/stored_formats.hpp"

using namespace dread;
using dread::game::ManageMap;

namespace {

constexpr int kSize = 1024;

struct MapLevel : bench::World {
  Texture2D picture{kSize, kSize};
  ManageMap* map = nullptr;

  explicit MapLevel(const std::string& trail = {}) {
    if (!trail.empty()) store.SetString(dread::game::mapstore::kMapKey, trail);
    auto s = std::make_unique<Scene>("map", 0);
    GameObject& player = s->createObject("Player");
    GameObject& area = s->createObject("MapArea");
    area.setLocalScale({200.0f, 1.0f, 200.0f});  // 0.2 units a pixel, as the brush's world size assumes
    map = &area.add<ManageMap>();
    map->player = &player;
    map->mapTexture = &picture;
    rt.startScene(std::move(s));
    rt.frame();
  }
};

// Positions along a walk that keeps finding new ground, so that no uncover is a no-op.
glm::vec3 walkAt(int64_t i) {
  const float t = static_cast<float>(i % 4000) * 0.05f;
  return {std::fmod(t * 3.0f, 180.0f) - 90.0f, 0.0f, std::fmod(t * 1.7f, 180.0f) - 90.0f};
}

void BM_UncoverMap(benchmark::State& state) {
  MapLevel l;
  int64_t i = 0;
  for (auto _ : state) {
    l.map->UncoverMap(walkAt(i++));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_UncoverMap);

void BM_GetMapAfterNone(benchmark::State& state) {
  MapLevel l;
  l.map->GetMap();
  for (auto _ : state) benchmark::DoNotOptimize(l.map->GetMap());
}
BENCHMARK(BM_GetMapAfterNone);

// Each iteration uncovers (timing paused) and then asks for the picture.
void BM_GetMapAfterOneUncover(benchmark::State& state) {
  MapLevel l;
  int64_t i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    l.map->UncoverMap(walkAt(i++));
    state.ResumeTiming();
    benchmark::DoNotOptimize(l.map->GetMap());
  }
}
BENCHMARK(BM_GetMapAfterOneUncover);

// The same pair without pausing, for a ratio free of the pause's own cost.
void BM_UncoverThenGetMap(benchmark::State& state) {
  MapLevel l;
  int64_t i = 0;
  for (auto _ : state) {
    l.map->UncoverMap(walkAt(i++));
    benchmark::DoNotOptimize(l.map->GetMap());
  }
}
BENCHMARK(BM_UncoverThenGetMap);

void BM_StartFromTrail10000(benchmark::State& state) {
  std::string trail;
  for (int i = 0; i < 10000; ++i) {
    const glm::vec3 p = walkAt(i * 7);
    dread::game::mapstore::appendTrailRecord(trail, p.x, p.z);
  }
  for (auto _ : state) {
    MapLevel l(trail);
    benchmark::DoNotOptimize(l.map->tmpTexture);
  }
}
BENCHMARK(BM_StartFromTrail10000)->Unit(benchmark::kMillisecond);

}  // namespace
