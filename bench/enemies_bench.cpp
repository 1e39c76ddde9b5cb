// The frame of a level with 200 enemies alive, their limb bodies kinematic,
// when 20 of them die as ragdolls in it, against the same frame with every
// enemy standing still. Each run builds a fresh level and plays one frame
// (so every limb is set up as animated) before the frame that is timed.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "enemies/character_damage.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/scene.hpp"
#include "host/fps/damage.hpp"
#include "host/fps/enemy_ai.hpp"
#include "host/fps/navigation.hpp"
#include "host/fps/npc_registry.hpp"
#include "host/fps/player_controller.hpp"
#include "host/fps/weapon_pickup.hpp"
#include "host/platform/animation.hpp"
#include "host/platform/physics.hpp"
#include "host/platform/store.hpp"
#include "host/runtime.hpp"

using namespace dread;
using dread::game::CharacterDamage;

namespace {

constexpr int kEnemies = 200;
const char* const kLimbs[] = {"Hips", "Chest", "Head", "ArmL", "ArmR", "LegL", "LegR"};

struct Yard {
  Content content;
  Store store{":memory:"};
  Runtime run{content, store};
  std::vector<CharacterDamage*> enemies;
  std::vector<Rigidbody*> chests;

  Yard() {
    auto s = std::make_unique<Scene>("yard", 0);
    GameObject& ground = s->createObject("Ground");
    ground.setLocalPosition({0, -0.5f, 0});
    ground.add<BoxCollider>().size = {400, 1, 400};
    GameObject& player = s->createObject("Player");
    player.setTag("Player");
    player.setLocalPosition({0, 0.9f, -20});
    player.add<PlayerController>();
    player.add<CharacterController>().height = 1.8f;
    s->createObject("Gun", &player).add<WeaponHandling>();
    s->createObject("NPCs").add<NPCRegistry>();
    // Coarse cells: the yard is large and flat, and its mesh is built for every run.
    s->createObject("Navigation").add<NavMeshSurface>().cellSize = 1.0f;
    GameObject& pickup = s->createTemplate("Pickup");
    pickup.add<BoxCollider>().size = {0.1f, 0.1f, 0.6f};
    pickup.add<WeaponPickup>();
    for (int i = 0; i < kEnemies; ++i) {
      GameObject& e = s->createObject("Enemy" + std::to_string(i));
      e.setLocalPosition({static_cast<float>(i % 20) * 3.0f - 30.0f, 0, static_cast<float>(i / 20) * 3.0f});
      e.add<AI>();
      e.add<NavMeshAgent>();
      e.add<Animator>();
      float y = 0.5f;
      for (const char* limb : kLimbs) {
        GameObject& l = s->createObject(limb, &e);
        l.setLocalPosition({0, y, 0});
        y += 0.2f;
        l.add<Rigidbody>();
        l.add<BoxCollider>().size = glm::vec3(0.2f);
        l.add<HitZone>();
        if (std::string(limb) == "Chest") chests.push_back(l.get<Rigidbody>());
      }
      GameObject& gun = s->createObject("Rifle", &e);
      gun.setLocalPosition({0.3f, 1.2f, 0.2f});
      CharacterDamage& cd = e.add<CharacterDamage>();
      cd.gunObj = &gun;
      cd.gunItem.root = &pickup;
      enemies.push_back(&cd);
    }
    run.startScene(std::move(s));
    run.frame();  // the first living frame: every limb kinematic, animators on
  }
};

void BM_EnemyYardFrame(benchmark::State& state) {
  const int deaths = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto yard = std::make_unique<Yard>();
    state.ResumeTiming();
    for (int i = 0; i < deaths; ++i) {
      // Every tenth enemy, shot in the chest through its hit zone.
      CharacterDamage& cd = *yard->enemies[static_cast<size_t>(i * (kEnemies / 20))];
      cd.ApplyDamage({500, {0, 0, 1}, {0, 1.4f, -20}, &cd.gameObject(), true, false,
                      yard->chests[static_cast<size_t>(i * (kEnemies / 20))], 0});
    }
    yard->run.frame();
    state.PauseTiming();
    yard.reset();
    state.ResumeTiming();
  }
  state.counters["enemies"] = kEnemies;
  state.counters["deaths"] = deaths;
}
BENCHMARK(BM_EnemyYardFrame)->ArgName("deaths")->Arg(0)->Arg(20)->Unit(benchmark::kMicrosecond);

// The steady frame of the standing level (built once).
void BM_EnemyYardStanding(benchmark::State& state) {
  Yard yard;
  for (auto _ : state) yard.run.frame();
}
BENCHMARK(BM_EnemyYardStanding)->Unit(benchmark::kMicrosecond);

// The second after: 20 ragdolls under physics beside 180 standing enemies, 60 frames.
void BM_EnemyYardSecondAfter(benchmark::State& state) {
  const int deaths = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto yard = std::make_unique<Yard>();
    for (int i = 0; i < deaths; ++i) {
      CharacterDamage& cd = *yard->enemies[static_cast<size_t>(i * (kEnemies / 20))];
      cd.ApplyDamage({500, {0, 0, 1}, {0, 1.4f, -20}, &cd.gameObject(), true, false,
                      yard->chests[static_cast<size_t>(i * (kEnemies / 20))], 0});
    }
    yard->run.frame();
    state.ResumeTiming();
    for (int f = 0; f < 60; ++f) yard->run.frame();
    state.PauseTiming();
    yard.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EnemyYardSecondAfter)->ArgName("deaths")->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
