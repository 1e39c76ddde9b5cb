// Enemies on a navigation mesh. BM_EnemiesPatrolling: a frame of a 100 x 100 m
// level with 40 pillars and 200 enemies that patrol two waypoints each, look
// for the player in the middle (chasing and shooting the ones that see it) and
// walk together through the crowd; BM_EnemiesStanding: the same level with the
// same 200 standing still (nobody to look for, nowhere to go), the baseline.
// BM_NavMeshBuildLevel: building the mesh of the largest level of the game.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/world.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/scene.hpp"
#include "host/fps/damage.hpp"
#include "host/fps/enemy_ai.hpp"
#include "host/fps/navigation.hpp"
#include "host/fps/npc_registry.hpp"
#include "host/fps/player_controller.hpp"
#include "host/platform/physics.hpp"

using namespace dread;

namespace {

constexpr int kEnemies = 200;

// A fixed sequence of places, the same in every run.
struct Places {
  uint32_t s = 12345;
  float next(float lo, float hi) {
    s = s * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
  }
};

struct Level : bench::World {
  explicit Level(bool active) {
    auto s = std::make_unique<Scene>("field", 0);
    GameObject& ground = s->createObject("Ground");
    ground.setLocalPosition({0, -0.5f, 0});
    ground.add<BoxCollider>().size = {100, 1, 100};
    for (int i = 0; i < 40; ++i) {
      GameObject& p = s->createObject("Pillar" + std::to_string(i));
      p.setLocalPosition({static_cast<float>(i % 8) * 12.0f - 42.0f, 1.5f, static_cast<float>(i / 8) * 18.0f - 36.0f});
      p.add<BoxCollider>().size = {2, 3, 2};
    }
    s->createObject("Navigation").add<NavMeshSurface>();
    s->createObject("NPCs").add<NPCRegistry>();
    GameObject& player = s->createObject("Player");
    player.setTag("Player");
    player.setLocalPosition({0, 0.9f, 0});
    player.add<CharacterController>().height = 1.8f;
    Places at;
    for (int i = 0; i < kEnemies; ++i) {
      GameObject& e = s->createObject("Enemy" + std::to_string(i));
      e.setLocalPosition({at.next(-48, 48), 0, at.next(-48, 48)});
      e.setLocalRotation(glm::angleAxis(at.next(0, 6.28f), glm::vec3(0, 1, 0)));
      AI& ai = e.add<AI>();
      ai.attacksPlayer = active;
      e.add<NavMeshAgent>().speed = 2.0f;
      e.add<Rigidbody>().isKinematic = true;
      CapsuleCollider& body = e.add<CapsuleCollider>();
      body.radius = 0.4f;
      body.height = 1.8f;
      body.center = {0, 0.9f, 0};
      NPCAttack& gun = e.add<NPCAttack>();
      gun.damage = 0.0f;  // the player stays alive for every frame measured
      if (active)
        for (int k = 0; k < 2; ++k) {
          GameObject& wp = s->createObject("Waypoint" + std::to_string(i) + "_" + std::to_string(k));
          wp.setLocalPosition({at.next(-48, 48), 0, at.next(-48, 48)});
          ai.waypoints.emplace_back(&wp);
        }
    }
    rt.startScene(std::move(s));
    for (int i = 0; i < 120; ++i) rt.frame();  // two seconds in: paths found, the crowd under way
  }
};

void measure(benchmark::State& state, bool active) {
  Level level(active);
  for (auto _ : state) level.rt.frame();
  state.counters["agents"] = static_cast<double>(NavMeshSurface::current(false)->agents);
}

void BM_EnemiesPatrolling(benchmark::State& state) { measure(state, true); }
void BM_EnemiesStanding(benchmark::State& state) { measure(state, false); }
BENCHMARK(BM_EnemiesPatrolling)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnemiesStanding)->Unit(benchmark::kMicrosecond);

void BM_NavMeshBuildLevel(benchmark::State& state) {
  Content content;
  Diagnostics diags;
  if (!content.load(DREAD_SOURCE_DIR "/content", diags)) {
    state.SkipWithError("the game's content folder did not load");
    return;
  }
  const auto index = content.indexOf("level2");  // the most volumes of the game's levels
  if (!index) {
    state.SkipWithError("no level2 in the content");
    return;
  }
  Store store{":memory:"};
  Runtime rt(content, store);
  if (!rt.loadSceneNow(*index, diags)) {
    state.SkipWithError("level2 did not load");
    return;
  }
  NavMeshSurface* surface = NavMeshSurface::current(true);
  for (auto _ : state) benchmark::DoNotOptimize(surface->Build());
  state.counters["polygons"] = surface->polygons;
}
BENCHMARK(BM_NavMeshBuildLevel)->Unit(benchmark::kMillisecond);

}  // namespace
