// Physics costs in a level-sized scene: a few hundred static volumes, a few
// dozen static triggers, some bodies and the player's mover.
#include <benchmark/benchmark.h>

#include <memory>

#include "host/platform/physics.hpp"
#include "host/runtime.hpp"
#include "host/core/scene.hpp"
#include "host/platform/store.hpp"

using namespace dread;

namespace {

struct Level {
  Content content;
  Store store{":memory:"};
  Runtime rt;
  GameObject* player = nullptr;
  CharacterController* mover = nullptr;

  static RunSettings oneStep() {
    RunSettings s;
    s.frameTime = 0.02;
    s.fixedTime = 0.02f;
    return s;
  }
  Level(int walls, int triggers, int crates) : rt(content, store, oneStep()) {
    auto scene = std::make_unique<Scene>("bench", 0);
    GameObject& floor = scene->createObject("Floor");
    floor.setLocalPosition({0, -0.5f, 0});
    floor.add<BoxCollider>().size = {200, 1, 200};
    // Walls on a grid, nested a level deep as scene files have them.
    GameObject& rooms = scene->createObject("Rooms");
    for (int i = 0; i < walls; ++i) {
      GameObject& w = scene->createObject("Wall", &rooms);
      w.setLocalPosition({static_cast<float>(i % 20) * 8.0f - 80.0f, 1.5f, static_cast<float>(i / 20) * 8.0f - 60.0f});
      w.add<BoxCollider>().size = {4, 3, 0.3f};
    }
    for (int i = 0; i < triggers; ++i) {
      GameObject& t = scene->createObject("Zone");
      t.setLocalPosition({static_cast<float>(i % 10) * 12.0f - 60.0f, 1, static_cast<float>(i / 10) * 12.0f - 30.0f});
      auto& b = t.add<BoxCollider>();
      b.size = {3, 3, 3};
      b.isTrigger = true;
    }
    for (int i = 0; i < crates; ++i) {
      GameObject& c = scene->createObject("Crate");
      c.setLocalPosition({static_cast<float>(i) * 2.0f, 0.5f, 20});
      c.add<BoxCollider>();
      c.add<Rigidbody>();
    }
    player = &scene->createObject("Player");
    player->setLocalPosition({-60, 1, -30});  // inside the first zone
    mover = &player->add<CharacterController>();
    rt.startScene(std::move(scene));
    for (int i = 0; i < 100; ++i) rt.frame();  // the crates come to rest
  }
};

// One frame with one physics step, the trigger reports of the player in a zone
// and the crates resting on the floor.
void BM_PhysicsStep(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)), 40, 8);
  for (auto _ : state) level.rt.frame();
}
BENCHMARK(BM_PhysicsStep)->Arg(100)->Arg(400);

// The use ray of the player, 2.5 m, into a wall.
void BM_Raycast(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)), 40, 8);
  RaycastHit hit;
  for (auto _ : state) {
    bool got = Physics::Raycast({-80, 1.5f, -62}, {0, 0, 1}, hit, 2.5f);
    benchmark::DoNotOptimize(got);
  }
}
BENCHMARK(BM_Raycast)->Arg(100)->Arg(400);

// A frame's walk of the player along the floor, pressed down.
void BM_MoverMove(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)), 40, 8);
  float dir = 1.0f;
  int n = 0;
  for (auto _ : state) {
    level.mover->Move({dir * 0.066f, -0.01f, 0});
    if (++n % 100 == 0) dir = -dir;
  }
}
BENCHMARK(BM_MoverMove)->Arg(100)->Arg(400);

}  // namespace
