/*
 * Holds one row of data per mission class and generates the class's methods from it, while the
 * work itself is done by the helpers in counting.hpp. start zeroes the class-wide counter, the
 * increment raises it, and update shows it, counts the objects that still bear the row's tag and,
 * at none, applies the row's switches. The counter only feeds the label; the tag search alone
 * decides completion. A row with a sequence names a member function, defined at the end, which
 * hands the same row to completeAfterWait for the delayed part.
 */
#include "missions/counters.hpp"

#include "missions/counting.hpp"

namespace dread::game {

using dread::off;
using dread::on;
using missions::CounterRow;

// The family as a table, one row per class: the tag it searches, its
// remaining-count field, and its completion objects as it switches them (in
// declaration order, which is also the order they are registered in).
namespace {
// clang-format off
using M0 = AmmoMission;
// With three tagged objects left and two already counted, the label reads "2" and briefcase
// becomes 3. Once the search finds none, the three switches are applied directly in update, since
// this row has no sequence.
const CounterRow<M0> kAmmoMission{
    .tag = internTag("Objective"), .remaining = DREAD_NAMED(M0, briefcase),
    .atOnce = {on(DREAD_NAMED(M0, ObjTrigger)), on(DREAD_NAMED(M0, ObjTriggerA)), off(DREAD_NAMED(M0, ObjTrigger1))}};

using M1 = BombMission;
// Nothing is switched at once: each frame without a tagged object starts another sequence, about
// 60 of them at 60 frames a second before the first one wakes. That first one switches Obj1 on and
// destroys the object, which ends the others.
const CounterRow<M1> kBombMission{
    .tag = internTag("Objective"), .remaining = DREAD_NAMED(M1, fuse),
    .sequence = &M1::BombsCollected, .wait = 1.0,
    .afterWait = {on(DREAD_NAMED(M1, Obj1))}, .destroysSelf = true};

using M2 = BossKillMission;
// enemy takes the number of tagged objects left, so the mission completes even if CountingKills
// was never called.
const CounterRow<M2> kBossKillMission{
    .tag = internTag("BossZombie"), .remaining = DREAD_NAMED(M2, enemy),
    .atOnce = {on(DREAD_NAMED(M2, ObjTrigger))}};

using M3 = BriefcaseMission;
// Several rows search "Objective". The search is by tag alone, so one such object holds back each
// of these missions that is running.
const CounterRow<M3> kBriefcaseMission{
    .tag = internTag("Objective"), .remaining = DREAD_NAMED(M3, briefcase),
    .atOnce = {on(DREAD_NAMED(M3, ObjTrigger))}};

using M4 = CivilianSaveMission;
const CounterRow<M4> kCivilianSaveMission{
    .tag = internTag("Objective"), .remaining = DREAD_NAMED(M4, civilian),
    .atOnce = {on(DREAD_NAMED(M4, ObjTrigger))}};

using M5 = DefuseBombMission;
// DefuseBombMission2 searches the same tag, so both complete on the same objects, though each
// class has its own bombCount.
const CounterRow<M5> kDefuseBombMission{
    .tag = internTag("Bomb"), .remaining = DREAD_NAMED(M5, bomb),
    .atOnce = {on(DREAD_NAMED(M5, ObjTrigger))}};

using M6 = DefuseBombMission2;
const CounterRow<M6> kDefuseBombMission2{
    .tag = internTag("Bomb"), .remaining = DREAD_NAMED(M6, bomb),
    .atOnce = {on(DREAD_NAMED(M6, ObjTrigger)), on(DREAD_NAMED(M6, ObjTrigger1)), off(DREAD_NAMED(M6, ObjTrigger2))}};

using M7 = EnemyKillMission;
// A level that starts with no active object of this tag completes in the first update, whatever
// the label shows.
const CounterRow<M7> kEnemyKillMission{
    .tag = internTag("Flesh"), .remaining = DREAD_NAMED(M7, enemy),
    .atOnce = {on(DREAD_NAMED(M7, ObjTrigger))}};

using M8 = FoodMission;
const CounterRow<M8> kFoodMission{
    .tag = internTag("Food"), .remaining = DREAD_NAMED(M8, briefcase),
    .atOnce = {on(DREAD_NAMED(M8, ObjTrigger))}};

using M9 = FuseMission;
// The one row that switches both at once and after the wait. textObj goes on in each frame that
// finds nothing; after 3 seconds the first sequence switches it and Obj1 off and Obj2 on.
// Destroying the object keeps later updates from switching textObj on again.
const CounterRow<M9> kFuseMission{
    .tag = internTag("Fuse"), .remaining = DREAD_NAMED(M9, fuse),
    .atOnce = {on(DREAD_NAMED(M9, textObj))},
    .sequence = &M9::FusesCollected, .wait = 3.0,
    .afterWait = {off(DREAD_NAMED(M9, textObj)), off(DREAD_NAMED(M9, Obj1)), on(DREAD_NAMED(M9, Obj2))},
    .destroysSelf = true};

using M10 = GasMission;
const CounterRow<M10> kGasMission{
    .tag = internTag("Gasoline"), .remaining = DREAD_NAMED(M10, briefcase),
    .atOnce = {on(DREAD_NAMED(M10, ObjTrigger))}};

using M11 = HeartKillMission;
const CounterRow<M11> kHeartKillMission{
    .tag = internTag("Objective"), .remaining = DREAD_NAMED(M11, enemy),
    .atOnce = {on(DREAD_NAMED(M11, ObjTrigger)), on(DREAD_NAMED(M11, ObjTrigger1)),
               off(DREAD_NAMED(M11, ObjTrigger2)), off(DREAD_NAMED(M11, ObjTrigger3))}};

using M12 = JerryMission;
// atOnce is left empty, so all five switches happen together after the second.
const CounterRow<M12> kJerryMission{
    .tag = internTag("Objective"), .remaining = DREAD_NAMED(M12, fuse),
    .sequence = &M12::BombsCollected, .wait = 1.0,
    .afterWait = {on(DREAD_NAMED(M12, ObjT1)), on(DREAD_NAMED(M12, ObjT2)), on(DREAD_NAMED(M12, ObjT3)),
                  off(DREAD_NAMED(M12, ObjF1)), off(DREAD_NAMED(M12, ObjF2))},
    .destroysSelf = true};

using M13 = MissionCanvas;
// The object stays alive, so update goes on starting a sequence in each frame that finds nothing,
// and each repeats the six switches a second later, overwriting changes made to these objects in
// between. If a tagged object returns, new starts stop, but the sequences already waiting still
// run.
const CounterRow<M13> kMissionCanvas{
    .tag = internTag("Objective"), .remaining = DREAD_NAMED(M13, obj),
    .sequence = &M13::ObjCompleted, .wait = 1.0,
    .afterWait = {on(DREAD_NAMED(M13, true_1)), on(DREAD_NAMED(M13, true_2)), on(DREAD_NAMED(M13, true_3)),
                  off(DREAD_NAMED(M13, false_1)), off(DREAD_NAMED(M13, false_2)), off(DREAD_NAMED(M13, false_3))},
    .destroysSelf = false};

using M14 = PageMission;
// The switches follow the declaration order of the fields, which is why on and off entries are
// mixed; keep that order when adding one.
const CounterRow<M14> kPageMission{
    .tag = internTag("Page"), .remaining = DREAD_NAMED(M14, page),
    .atOnce = {on(DREAD_NAMED(M14, ObjTrigger)), on(DREAD_NAMED(M14, ObjTrigger1)), off(DREAD_NAMED(M14, ObjTrigger2)),
               off(DREAD_NAMED(M14, ObjTrigger3)), on(DREAD_NAMED(M14, ObjTrigger4))}};
// clang-format on

}  // namespace

// Each class: its class-wide counter, its hooks and its increment, through its
// row; the line below names the counter and the increment, once each.
#define MISSION_COUNTER(Class, Increment, counter)                                 \
  dread::RunStatic<int32_t> Class::counter{0};                                     \
  void Class::start() { missions::startCounting(*this, counter); }                 \
  void Class::update() { missions::countFrame(*this, k##Class, counter); }         \
  void Class::Increment() { counter += 1; }                                        \
  DREAD_REGISTER(Class) {                                                          \
    missions::describeCounter(r, k##Class);                                        \
    r.op(DREAD_NAMED(Self, Increment));                                            \
  }

// The class name is pasted after a k to find its row, here kAmmoMission, so a new class needs a
// row of that exact name. The increment touches only the static counter, so it has the same effect
// on any instance. start sets the counter to 0, so a count raised earlier is lost.
MISSION_COUNTER(AmmoMission, SaveCivilian, ammoCount)
DREAD_DESCRIBE(AmmoMission, "Writes on its label how many objects have been collected so far, and when no object tagged \"Objective\" is left, shows the completion and switches to the next step.")
MISSION_COUNTER(BombMission, GetThoseBombs, bombCount)
DREAD_DESCRIBE(BombMission, "Writes on its label how many objects have been collected so far, and when no object tagged \"Objective\" is left, shows the completion and switches to the next step.")
MISSION_COUNTER(BossKillMission, CountingKills, killCount)
DREAD_DESCRIBE(BossKillMission, "Writes on its label how many enemies have been killed so far, and when no object tagged \"BossZombie\" is left, shows the completion and switches to the next step.")
MISSION_COUNTER(BriefcaseMission, SaveCivilian, briefcaseCount)
DREAD_DESCRIBE(BriefcaseMission, "Writes on its label how many briefcases have been collected so far, and when no object tagged \"Objective\" is left, shows the completion and switches to the next step.")
MISSION_COUNTER(CivilianSaveMission, SaveCivilian, saveCount)
DREAD_DESCRIBE(CivilianSaveMission, "Writes on its label how many civilians have been saved so far, and when no object tagged \"Objective\" is left, shows the completion and switches to the next step.")
MISSION_COUNTER(DefuseBombMission, SaveCivilian, bombCount)
DREAD_DESCRIBE(DefuseBombMission, "Writes on its label how many bombs have been defused so far, and when no object tagged \"Bomb\" is left, shows the completion and switches to the next step.")
MISSION_COUNTER(DefuseBombMission2, SaveCivilian, bombCount)
DREAD_DESCRIBE(DefuseBombMission2, "Writes on its label how many bombs have been defused so far, and when no object tagged \"Bomb\" is left, shows the completion and switches to the next step.")
MISSION_COUNTER(EnemyKillMission, CountingKills, killCount)
DREAD_DESCRIBE(EnemyKillMission, "Writes on its label how many enemies have been killed so far, and when no object tagged \"Flesh\" is left, shows the completion and switches to the next step.")
MISSION_COUNTER(FoodMission, SaveCivilian, foodCount)
DREAD_DESCRIBE(FoodMission, "Writes on its label how much food has been collected so far, and when no object tagged \"Food\" is left, shows the completion and switches to the next step.")
MISSION_COUNTER(FuseMission, GetThoseFuses, fuseCount)
DREAD_DESCRIBE(FuseMission, "Writes on its label how many fuses have been collected so far, and when no object tagged \"Fuse\" is left, shows the completion and switches to the next step.")
MISSION_COUNTER(GasMission, SaveCivilian, gasCount)
DREAD_DESCRIBE(GasMission, "Writes on its label how many cans have been collected so far, and when no object tagged \"Gasoline\" is left, shows the completion and switches to the next step.")
MISSION_COUNTER(HeartKillMission, CountingKills, killCount)
DREAD_DESCRIBE(HeartKillMission, "Writes on its label how many hearts have been collected so far, and when no object tagged \"Objective\" is left, shows the completion and switches to the next step.")
MISSION_COUNTER(JerryMission, GetThoseBombs, bombCount)
DREAD_DESCRIBE(JerryMission, "Writes on its label how many objects have been collected so far, and when no object tagged \"Objective\" is left, shows the completion and switches to the next step.")
MISSION_COUNTER(MissionCanvas, GetObjItems, objCount)
DREAD_DESCRIBE(MissionCanvas, "Writes on its label how many objects have been collected so far, and when no object tagged \"Objective\" is left, shows the completion and switches to the next step.")
MISSION_COUNTER(PageMission, PagePickup, pageCount)
DREAD_DESCRIBE(PageMission, "Writes on its label how many pages have been collected so far, and when no object tagged \"Page\" is left, shows the completion and switches to the next step.")

dread::Sequence BombMission::BombsCollected() { return missions::completeAfterWait(*this, kBombMission); }
// The coroutine keeps references to the object and the row across the wait. The row is a
// namespace-scope constant, so it outlives the wait.
dread::Sequence FuseMission::FusesCollected() { return missions::completeAfterWait(*this, kFuseMission); }
// CounterRow is typed by class, so passing another class's row does not compile.
dread::Sequence JerryMission::BombsCollected() { return missions::completeAfterWait(*this, kJerryMission); }
dread::Sequence MissionCanvas::ObjCompleted() { return missions::completeAfterWait(*this, kMissionCanvas); }

}  // namespace dread::game
