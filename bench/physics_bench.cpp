// Physics costs in a level-sized scene: a few hundred static volumes, a few
// dozen static triggers, some bodies and the player's mover.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "host/platform/physics.hpp"
#include "bench/allocations.hpp"
#include "bench/world.hpp"
#include "host/core/scene.hpp"

using namespace dread;

namespace {

struct Level : bench::World {
  GameObject* player = nullptr;
  CharacterController* mover = nullptr;

  static RunSettings oneStep() {
    RunSettings s;
    s.frameTime = 0.02;
    s.fixedTime = 0.02f;
    return s;
  }
  Level(int walls, int triggers, int crates) : World(oneStep()) {
    auto scene = std::make_unique<Scene>("bench", 0);
    GameObject& floor = scene->createObject("Floor");
    floor.setLocalPosition({0, -0.5f, 0});
    floor.add<BoxCollider>().size = {200, 1, 200};
    // Walls on a grid, nested a level deep as scene files have them.
    GameObject& rooms = scene->createObject("Rooms");
    const int row = walls > 400 ? 100 : 20;
    for (int i = 0; i < walls; ++i) {
      GameObject& w = scene->createObject("Wall", &rooms);
      w.setLocalPosition({static_cast<float>(i % row) * 8.0f - 80.0f, 1.5f, static_cast<float>(i / row) * 8.0f - 60.0f});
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

// Frames of the scene that `build` fills, N = the benchmark's argument.
template <class Build>
void timeFrames(benchmark::State& state, Build build) {
  bench::World world(Level::oneStep());
  auto scene = std::make_unique<Scene>("bench", 0);
  build(*scene);
  world.rt.startScene(std::move(scene));
  world.rt.frame();
  for (auto _ : state) world.rt.frame();
  state.SetComplexityN(state.range(0));
}

// A step of a level where nothing moves: static volumes only (growth: 100, 1,000, 10,000).
void BM_PhysicsStaticVolumes(benchmark::State& state) {
  timeFrames(state, [&](Scene& scene) {
    GameObject& rooms = scene.createObject("Rooms");
    for (int64_t i = 0; i < state.range(0); ++i) {
      GameObject& w = scene.createObject("Wall", &rooms);
      w.setLocalPosition({static_cast<float>(i % 100) * 8.0f, 1.5f, static_cast<float>(i / 100) * 8.0f});
      auto& box = w.add<BoxCollider>();
      box.size = {4, 3, 0.3f};
      box.isTrigger = i % 10 == 0;  // a tenth are triggers, as in a level
    }
  });
}
BENCHMARK(BM_PhysicsStaticVolumes)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// N falling bodies, each in a trigger volume of its own (growth: 10, 100, 1,000): the reports.
void BM_PhysicsBodiesInVolumes(benchmark::State& state) {
  timeFrames(state, [&](Scene& scene) {
    GameObject& floor = scene.createObject("Floor");
    floor.setLocalPosition({0, -0.5f, 0});
    floor.add<BoxCollider>().size = {2000, 1, 2000};
    for (int64_t i = 0; i < state.range(0); ++i) {
      const glm::vec3 at{static_cast<float>(i % 32) * 3.0f, 0.5f, static_cast<float>(i / 32) * 3.0f};
      GameObject& zone = scene.createObject("Zone");
      zone.setLocalPosition(at);
      auto& box = zone.add<BoxCollider>();
      box.size = {2, 2, 2};
      box.isTrigger = true;
      GameObject& crate = scene.createObject("Crate");
      crate.setLocalPosition(at + glm::vec3(0, 0.2f, 0));
      crate.add<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
      crate.add<Rigidbody>();
    }
  });
}
BENCHMARK(BM_PhysicsBodiesInVolumes)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A frame of a 10,000-object level with the player walking through it, in and
// out of trigger zones. allocating_frames: frames that allocated (goal 0).
void BM_PhysicsLevelPlayerWalking(benchmark::State& state) {
  Level level(10000, 40, 8);
  float dir = 1.0f;
  int n = 0;
  double allocating = 0;
  for (auto _ : state) {
    const size_t before = bench::allocations();
    level.mover->Move({dir * 0.066f, -0.01f, 0});
    if (++n % 100 == 0) dir = -dir;
    level.rt.frame();
    if (bench::allocations() != before) ++allocating;
  }
  state.counters["allocating_frames"] = allocating;
}
BENCHMARK(BM_PhysicsLevelPlayerWalking)->Unit(benchmark::kMicrosecond);

// The first physics step of a scene without colliders (its second frame), once in
// a fresh process (run it alone: --benchmark_filter=SecondFrame): what making the
// physics world costs, Bullet's first pools and all, if a frame pays it.
void BM_SecondFrameWithoutColliders(benchmark::State& state) {
  for (auto _ : state) {
    bench::World world;
    auto scene = std::make_unique<Scene>("bench", 0);
    for (int i = 0; i < 100; ++i) scene->createObject("Prop");
    world.rt.startScene(std::move(scene));
    world.rt.frame();
    const auto t0 = std::chrono::steady_clock::now();
    world.rt.frame();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
}
BENCHMARK(BM_SecondFrameWithoutColliders)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
