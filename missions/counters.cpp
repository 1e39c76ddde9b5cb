#include "missions/counters.hpp"

#include "missions/counting.hpp"

namespace dread::game {

using missions::CounterRow;
using missions::off;
using missions::on;

// The family as a table, one row per class: the tag it searches, its class-wide
// counter and increment, its remaining-count field, its completion objects in
// declaration order, and how it switches them.
namespace {

using M0 = AmmoMission;
const CounterRow<M0> kAmmoMission{
    .tag = internTag("Objective"), .count = M0::ammoCount,
    .increment = {"SaveCivilian", &M0::SaveCivilian}, .remaining = {"briefcase", &M0::briefcase},
    .objects = {{"ObjTrigger", &M0::ObjTrigger}, {"ObjTriggerA", &M0::ObjTriggerA}, {"ObjTrigger1", &M0::ObjTrigger1}},
    .atOnce = {on(&M0::ObjTrigger), on(&M0::ObjTriggerA), off(&M0::ObjTrigger1)}};

using M1 = BombMission;
const CounterRow<M1> kBombMission{
    .tag = internTag("Objective"), .count = M1::bombCount,
    .increment = {"GetThoseBombs", &M1::GetThoseBombs}, .remaining = {"fuse", &M1::fuse},
    .objects = {{"Obj1", &M1::Obj1}},
    .atOnce = {},
    .sequence = &M1::BombsCollected, .wait = 1.0, .afterWait = {on(&M1::Obj1)}, .destroysSelf = true};

using M2 = BossKillMission;
const CounterRow<M2> kBossKillMission{
    .tag = internTag("BossZombie"), .count = M2::killCount,
    .increment = {"CountingKills", &M2::CountingKills}, .remaining = {"enemy", &M2::enemy},
    .objects = {{"ObjTrigger", &M2::ObjTrigger}},
    .atOnce = {on(&M2::ObjTrigger)}};

using M3 = BriefcaseMission;
const CounterRow<M3> kBriefcaseMission{
    .tag = internTag("Objective"), .count = M3::briefcaseCount,
    .increment = {"SaveCivilian", &M3::SaveCivilian}, .remaining = {"briefcase", &M3::briefcase},
    .objects = {{"ObjTrigger", &M3::ObjTrigger}},
    .atOnce = {on(&M3::ObjTrigger)}};

using M4 = CivilianSaveMission;
const CounterRow<M4> kCivilianSaveMission{
    .tag = internTag("Objective"), .count = M4::saveCount,
    .increment = {"SaveCivilian", &M4::SaveCivilian}, .remaining = {"civilian", &M4::civilian},
    .objects = {{"ObjTrigger", &M4::ObjTrigger}},
    .atOnce = {on(&M4::ObjTrigger)}};

using M5 = DefuseBombMission;
const CounterRow<M5> kDefuseBombMission{
    .tag = internTag("Bomb"), .count = M5::bombCount,
    .increment = {"SaveCivilian", &M5::SaveCivilian}, .remaining = {"bomb", &M5::bomb},
    .objects = {{"ObjTrigger", &M5::ObjTrigger}},
    .atOnce = {on(&M5::ObjTrigger)}};

using M6 = DefuseBombMission2;
const CounterRow<M6> kDefuseBombMission2{
    .tag = internTag("Bomb"), .count = M6::bombCount,
    .increment = {"SaveCivilian", &M6::SaveCivilian}, .remaining = {"bomb", &M6::bomb},
    .objects = {{"ObjTrigger", &M6::ObjTrigger}, {"ObjTrigger1", &M6::ObjTrigger1}, {"ObjTrigger2", &M6::ObjTrigger2}},
    .atOnce = {on(&M6::ObjTrigger), on(&M6::ObjTrigger1), off(&M6::ObjTrigger2)}};

using M7 = EnemyKillMission;
const CounterRow<M7> kEnemyKillMission{
    .tag = internTag("Flesh"), .count = M7::killCount,
    .increment = {"CountingKills", &M7::CountingKills}, .remaining = {"enemy", &M7::enemy},
    .objects = {{"ObjTrigger", &M7::ObjTrigger}},
    .atOnce = {on(&M7::ObjTrigger)}};

using M8 = FoodMission;
const CounterRow<M8> kFoodMission{
    .tag = internTag("Food"), .count = M8::foodCount,
    .increment = {"SaveCivilian", &M8::SaveCivilian}, .remaining = {"briefcase", &M8::briefcase},
    .objects = {{"ObjTrigger", &M8::ObjTrigger}},
    .atOnce = {on(&M8::ObjTrigger)}};

using M9 = FuseMission;
const CounterRow<M9> kFuseMission{
    .tag = internTag("Fuse"), .count = M9::fuseCount,
    .increment = {"GetThoseFuses", &M9::GetThoseFuses}, .remaining = {"fuse", &M9::fuse},
    .objects = {{"textObj", &M9::textObj}, {"Obj1", &M9::Obj1}, {"Obj2", &M9::Obj2}},
    .atOnce = {on(&M9::textObj)},
    .sequence = &M9::FusesCollected, .wait = 3.0,
    .afterWait = {off(&M9::textObj), off(&M9::Obj1), on(&M9::Obj2)}, .destroysSelf = true};

using M10 = GasMission;
const CounterRow<M10> kGasMission{
    .tag = internTag("Gasoline"), .count = M10::gasCount,
    .increment = {"SaveCivilian", &M10::SaveCivilian}, .remaining = {"briefcase", &M10::briefcase},
    .objects = {{"ObjTrigger", &M10::ObjTrigger}},
    .atOnce = {on(&M10::ObjTrigger)}};

using M11 = HeartKillMission;
const CounterRow<M11> kHeartKillMission{
    .tag = internTag("Objective"), .count = M11::killCount,
    .increment = {"CountingKills", &M11::CountingKills}, .remaining = {"enemy", &M11::enemy},
    .objects = {{"ObjTrigger", &M11::ObjTrigger}, {"ObjTrigger1", &M11::ObjTrigger1},
                {"ObjTrigger2", &M11::ObjTrigger2}, {"ObjTrigger3", &M11::ObjTrigger3}},
    .atOnce = {on(&M11::ObjTrigger), on(&M11::ObjTrigger1), off(&M11::ObjTrigger2), off(&M11::ObjTrigger3)}};

using M12 = JerryMission;
const CounterRow<M12> kJerryMission{
    .tag = internTag("Objective"), .count = M12::bombCount,
    .increment = {"GetThoseBombs", &M12::GetThoseBombs}, .remaining = {"fuse", &M12::fuse},
    .objects = {{"ObjT1", &M12::ObjT1}, {"ObjT2", &M12::ObjT2}, {"ObjT3", &M12::ObjT3},
                {"ObjF1", &M12::ObjF1}, {"ObjF2", &M12::ObjF2}},
    .atOnce = {},
    .sequence = &M12::BombsCollected, .wait = 1.0,
    .afterWait = {on(&M12::ObjT1), on(&M12::ObjT2), on(&M12::ObjT3), off(&M12::ObjF1), off(&M12::ObjF2)},
    .destroysSelf = true};

using M13 = MissionCanvas;
const CounterRow<M13> kMissionCanvas{
    .tag = internTag("Objective"), .count = M13::objCount,
    .increment = {"GetObjItems", &M13::GetObjItems}, .remaining = {"obj", &M13::obj},
    .objects = {{"true_1", &M13::true_1}, {"true_2", &M13::true_2}, {"true_3", &M13::true_3},
                {"false_1", &M13::false_1}, {"false_2", &M13::false_2}, {"false_3", &M13::false_3}},
    .atOnce = {},
    .sequence = &M13::ObjCompleted, .wait = 1.0,
    .afterWait = {on(&M13::true_1), on(&M13::true_2), on(&M13::true_3),
                  off(&M13::false_1), off(&M13::false_2), off(&M13::false_3)},
    .destroysSelf = false};

using M14 = PageMission;
const CounterRow<M14> kPageMission{
    .tag = internTag("Page"), .count = M14::pageCount,
    .increment = {"PagePickup", &M14::PagePickup}, .remaining = {"page", &M14::page},
    .objects = {{"ObjTrigger", &M14::ObjTrigger}, {"ObjTrigger1", &M14::ObjTrigger1}, {"ObjTrigger2", &M14::ObjTrigger2},
                {"ObjTrigger3", &M14::ObjTrigger3}, {"ObjTrigger4", &M14::ObjTrigger4}},
    .atOnce = {on(&M14::ObjTrigger), on(&M14::ObjTrigger1), off(&M14::ObjTrigger2), off(&M14::ObjTrigger3),
               on(&M14::ObjTrigger4)}};

}  // namespace

// Each class: its counter, its hooks and its increment, all through its row.
#define MISSION_COUNTER(Class, Increment, counter)                               \
  dread::RunStatic<int32_t> Class::counter{0};                                   \
  void Class::start() { missions::startCounting(*this, k##Class); }              \
  void Class::update() { missions::countFrame(*this, k##Class); }                \
  void Class::Increment() { counter += 1; }                                      \
  DREAD_REGISTER(Class) { missions::describeCounter(r, k##Class); }

MISSION_COUNTER(AmmoMission, SaveCivilian, ammoCount)
MISSION_COUNTER(BombMission, GetThoseBombs, bombCount)
MISSION_COUNTER(BossKillMission, CountingKills, killCount)
MISSION_COUNTER(BriefcaseMission, SaveCivilian, briefcaseCount)
MISSION_COUNTER(CivilianSaveMission, SaveCivilian, saveCount)
MISSION_COUNTER(DefuseBombMission, SaveCivilian, bombCount)
MISSION_COUNTER(DefuseBombMission2, SaveCivilian, bombCount)
MISSION_COUNTER(EnemyKillMission, CountingKills, killCount)
MISSION_COUNTER(FoodMission, SaveCivilian, foodCount)
MISSION_COUNTER(FuseMission, GetThoseFuses, fuseCount)
MISSION_COUNTER(GasMission, SaveCivilian, gasCount)
MISSION_COUNTER(HeartKillMission, CountingKills, killCount)
MISSION_COUNTER(JerryMission, GetThoseBombs, bombCount)
MISSION_COUNTER(MissionCanvas, GetObjItems, objCount)
MISSION_COUNTER(PageMission, PagePickup, pageCount)

dread::Sequence BombMission::BombsCollected() { return missions::completeAfterWait(*this, kBombMission); }
dread::Sequence FuseMission::FusesCollected() { return missions::completeAfterWait(*this, kFuseMission); }
dread::Sequence JerryMission::BombsCollected() { return missions::completeAfterWait(*this, kJerryMission); }
dread::Sequence MissionCanvas::ObjCompleted() { return missions::completeAfterWait(*this, kMissionCanvas); }

}  // namespace dread::game
