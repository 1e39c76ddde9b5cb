// The cost of the mission counters: every one of the fifteen searches its tag
// and rewrites its label in every frame. A level of 10,000 objects, 200 of them
// bearing the mission tags, with and without the counters; the ratio of the two
// medians is the counters' share of a frame.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

#include "bench/allocations.hpp"
#include "bench/world.hpp"
#include "host/core/scene.hpp"
#include "host/platform/ui.hpp"
#include "missions/counters.hpp"

using namespace dread;
using namespace dread::game;

namespace {

constexpr int kObjects = 10000;
constexpr int kTagged = 200;
const std::array<const char*, 8> kTags = {"Objective", "BossZombie", "Bomb", "Flesh", "Food", "Fuse", "Gasoline", "Page"};

struct Level : bench::World {

  explicit Level(bool counters) {
    auto s = std::make_unique<Scene>("b", 0);
    GameObject& done = s->createObject("Done");
    done.SetActive(false);
    GameObject& hud = s->createObject("HUD");
    // Tagged objects spread over the level, every 50th one, so that no
    // counter completes and each keeps searching.
    for (int i = 0; i < kObjects - 2; ++i) {
      GameObject& o = s->createObject("Prop" + std::to_string(i));
      if (i % (kObjects / kTagged) == 0) o.setTag(kTags[static_cast<size_t>(i / (kObjects / kTagged)) % kTags.size()]);
    }
    if (counters) addCounters(*s, hud, done);
    rt.startScene(std::move(s));
    for (int i = 0; i < 10; ++i) rt.frame();
  }

  template <class C>
  static C& label(Scene& s, GameObject& hud, const char* name) {
    GameObject& o = s.createObject(name, &hud);
    o.add<Text>();
    return o.add<C>();
  }
  static void addCounters(Scene& s, GameObject& hud, GameObject& d) {
    auto& a = label<AmmoMission>(s, hud, "Ammo");
    a.ObjTrigger = a.ObjTriggerA = a.ObjTrigger1 = &d;
    label<BombMission>(s, hud, "Bombs").Obj1 = &d;
    label<BossKillMission>(s, hud, "Boss").ObjTrigger = &d;
    label<BriefcaseMission>(s, hud, "Briefcases").ObjTrigger = &d;
    label<CivilianSaveMission>(s, hud, "Civilians").ObjTrigger = &d;
    label<DefuseBombMission>(s, hud, "Defuse").ObjTrigger = &d;
    auto& d2 = label<DefuseBombMission2>(s, hud, "Defuse2");
    d2.ObjTrigger = d2.ObjTrigger1 = d2.ObjTrigger2 = &d;
    label<EnemyKillMission>(s, hud, "Kills").ObjTrigger = &d;
    label<FoodMission>(s, hud, "Food").ObjTrigger = &d;
    auto& f = label<FuseMission>(s, hud, "Fuses");
    f.textObj = f.Obj1 = f.Obj2 = &d;
    label<GasMission>(s, hud, "Gas").ObjTrigger = &d;
    auto& h = label<HeartKillMission>(s, hud, "Hearts");
    h.ObjTrigger = h.ObjTrigger1 = h.ObjTrigger2 = h.ObjTrigger3 = &d;
    auto& j = label<JerryMission>(s, hud, "Jerry");
    j.ObjT1 = j.ObjT2 = j.ObjT3 = j.ObjF1 = j.ObjF2 = &d;
    auto& m = label<MissionCanvas>(s, hud, "Canvas");
    m.true_1 = m.true_2 = m.true_3 = m.false_1 = m.false_2 = m.false_3 = &d;
    auto& p = label<PageMission>(s, hud, "Pages");
    p.ObjTrigger = p.ObjTrigger1 = p.ObjTrigger2 = p.ObjTrigger3 = p.ObjTrigger4 = &d;
  }
};

// allocating_frames: frames that allocated (goal 0).
void frame(benchmark::State& state, bool counters) {
  Level level(counters);
  double allocating = 0;
  for (auto _ : state) {
    const size_t before = bench::allocations();
    level.rt.frame();
    if (bench::allocations() != before) ++allocating;
  }
  state.counters["objects"] = kObjects;
  state.counters["allocating_frames"] = allocating;
}

void BM_FrameWithoutCounters(benchmark::State& state) { frame(state, false); }
void BM_FrameWithFifteenCounters(benchmark::State& state) { frame(state, true); }

}  // namespace

BENCHMARK(BM_FrameWithoutCounters)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameWithFifteenCounters)->Repetitions(9)->ReportAggregatesOnly(true);
