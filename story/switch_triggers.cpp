/*
 * Runs a family of triggers that switch scene objects on and off, driven by one constant table row
 * per class. A macro line ties a class's physics hook to its row; the hook calls fireSwitch, which
 * checks who fired, plays the row's switches in order and then leaves the trigger, destroys it or
 * starts WaitForSec. The same row feeds describeSwitch, so behaviour and registered fields come
 * from one list.
 */
#include "story/switch_triggers.hpp"

#include "story/triggering.hpp"

namespace dread::game {

namespace story {

// What becomes of the trigger after its switches: it stays and can fire again, goes in the same
// call, or goes once WaitForSec has finished.
enum class Then { Stays, DestroyAtOnce, AfterWait };

// One class's behaviour as data. It does not record entry or use; that comes from the hook named
// in the macro line.
template <class C>
struct SwitchRow {
  Body body;
  // Every object field in declaration order, which is also the switching order.
  std::vector<Switch<C>> switches;
  Then then;
  // After WaitForSec and before the trigger's object is destroyed.
  std::vector<Switch<C>> afterWait = {};
};

// Tests the firing condition first, so a rejected body changes nothing. The switches are played
// before the trigger's own fate is decided, which means they run in full even when its object is
// destroyed at once.
template <Trigger C>
void fireSwitch(C& self, const SwitchRow<C>& row, Fires how, GameObject& other) {
  if (!fires(how, row.body, other)) return;
  switchAll(self, row.switches);
  if (row.then == Then::DestroyAtOnce) Objects::Destroy(self.gameObject());
  // Compiled only for classes with WaitForSec and waitTime, since the others have nothing to call.
  // A row with Then::AfterWait on a class without them would build, but would start no wait and
  // leave the trigger in place.
  if constexpr (WaitingTrigger<C>) {
    if (row.then == Then::AfterWait) self.startSequence(self.WaitForSec());
  }
}

// The coroutine holds row by reference across the wait, so the row must outlive it. The k
// constants have static storage and do; a temporary row would not.
template <WaitingTrigger C>
Sequence switchAfterWait(C& self, const SwitchRow<C>& row) {
  // waitTime may be int32_t or float depending on the class; the cast lets one template serve
  // both, so a whole 3 waits 3.0 seconds.
  co_await wait(static_cast<double>(self.waitTime));
  // Played before the destruction below. For rows that leave afterWait empty this switches
  // nothing, and the wait only delays the trigger's removal.
  switchAll(self, row.afterWait);
  Objects::Destroy(self.gameObject());
}

template <Trigger C>
void describeSwitch(Reflect<C>& r, const SwitchRow<C>& row) {
  // The wording covers both entry and use because the row knows who may fire the trigger but not
  // which hook it uses.
  const char* fired = row.body == Body::Any ? "when a body enters (or, for a use trigger, the use button is held inside)"
                                            : "when the player enters (or, for a use trigger, holds the use button inside)";
  // Fields are registered from the row's two lists, the first help text for the firing switches
  // and the second for those after the wait. An object field left out of the row is therefore not
  // registered here.
  for (const auto& f : switchedFields<C>({&row.switches, &row.afterWait}, {fired, "waitTime seconds after it fired"})) r.field(f);
  if constexpr (WaitingTrigger<C>)
    r.field(DREAD_NAMED(C, waitTime).help("seconds between firing and the second switch and the trigger's removal"));
}

}  // namespace story

using dread::off;
using dread::on;
using story::Body;
using story::SwitchRow;
using story::Then;

// The family as a table: who fires it, what it switches in order, and what
// follows. How each class fires is the hook it overrides (its macro line
// below): onTriggerEnter on entry, onTriggerStay at every physics step inside
// with the use button held.
namespace {
using T0 = NewTrigger;
const SwitchRow<T0> kNewTrigger{
    .body = Body::Any, .switches = {on(DREAD_NAMED(T0, ObjTrigger)), on(DREAD_NAMED(T0, ObjTrigger2))}, .then = Then::DestroyAtOnce};

using T1 = New2TriggerSoldier;
const SwitchRow<T1> kNew2TriggerSoldier{
    .body = Body::Any, .switches = {off(DREAD_NAMED(T1, ObjTrigger)), on(DREAD_NAMED(T1, ObjTrigger2)), on(DREAD_NAMED(T1, ObjTrigger3))},
    .then = Then::DestroyAtOnce};

using T2 = NewTrigger3;
const SwitchRow<T2> kNewTrigger3{
    .body = Body::Any, .switches = {on(DREAD_NAMED(T2, ObjTrigger)), on(DREAD_NAMED(T2, ObjTrigger2)), on(DREAD_NAMED(T2, ObjTrigger3))},
    .then = Then::Stays};

using T3 = NewTrigger2;
// With Then::Stays and the stay hook, the list is played again at every physics step while Use is
// held. Each switch sets a fixed state rather than toggling, so repeats ask for the same result.
const SwitchRow<T3> kNewTrigger2{.body = Body::Player, .switches = {off(DREAD_NAMED(T3, ObjTrigger))}, .then = Then::Stays};

using T4 = NewTrigger2a;
// Body::Any on a use trigger checks the button and not whose body is inside: another object
// resting in the volume counts while Use is held.
const SwitchRow<T4> kNewTrigger2a{
    .body = Body::Any, .switches = {on(DREAD_NAMED(T4, ObjTrigger)), off(DREAD_NAMED(T4, ObjTrigger2))}, .then = Then::Stays};

using T5 = NewTriggerExp;
const SwitchRow<T5> kNewTriggerExp{
    .body = Body::Any,
    .switches = {off(DREAD_NAMED(T5, ObjTrigger)), on(DREAD_NAMED(T5, ObjTrigger1)), on(DREAD_NAMED(T5, ObjTrigger2)), on(DREAD_NAMED(T5, ObjTrigger3)),
                 on(DREAD_NAMED(T5, ObjTrigger4))},
    .then = Then::Stays};

using T6 = NewTriggerFinal;
const SwitchRow<T6> kNewTriggerFinal{
    .body = Body::Any, .switches = {off(DREAD_NAMED(T6, ObjTrigger)), on(DREAD_NAMED(T6, ObjTrigger1)), on(DREAD_NAMED(T6, ObjTrigger2))},
    .then = Then::Stays};

using T7 = NewTriggerKey1;
const SwitchRow<T7> kNewTriggerKey1{
    .body = Body::Any, .switches = {on(DREAD_NAMED(T7, ObjTrigger)), on(DREAD_NAMED(T7, ObjTrigger1))}, .then = Then::Stays};

using T8 = NewTriggerSoldier;
const SwitchRow<T8> kNewTriggerSoldier{
    .body = Body::Any, .switches = {off(DREAD_NAMED(T8, ObjTrigger)), on(DREAD_NAMED(T8, ObjTrigger2))}, .then = Then::Stays};

using T9 = NewTriggerJerry;
const SwitchRow<T9> kNewTriggerJerry{
    .body = Body::Player,
    .switches = {on(DREAD_NAMED(T9, ObjTriggerT1)), on(DREAD_NAMED(T9, ObjTriggerT2)), on(DREAD_NAMED(T9, ObjTriggerT3)), on(DREAD_NAMED(T9, ObjTriggerT4)),
                 off(DREAD_NAMED(T9, ObjTriggerF1)), off(DREAD_NAMED(T9, ObjTriggerF2)), off(DREAD_NAMED(T9, ObjTriggerF3))},
    .then = Then::AfterWait};

using T10 = NewTriggerLast;
const SwitchRow<T10> kNewTriggerLast{
    .body = Body::Player,
    .switches = {on(DREAD_NAMED(T10, ObjTriggerT1)), on(DREAD_NAMED(T10, ObjTriggerT2)), on(DREAD_NAMED(T10, ObjTriggerT3)), on(DREAD_NAMED(T10, ObjTriggerT4)),
                 off(DREAD_NAMED(T10, ObjTriggerF1)), off(DREAD_NAMED(T10, ObjTriggerF2))},
    .then = Then::AfterWait};

using T11 = NewTriggerPhoto;
const SwitchRow<T11> kNewTriggerPhoto{
    .body = Body::Player,
    .switches = {on(DREAD_NAMED(T11, ObjTriggerT1)), on(DREAD_NAMED(T11, ObjTriggerT2)), off(DREAD_NAMED(T11, ObjTriggerF1)), off(DREAD_NAMED(T11, ObjTriggerF2))},
    .then = Then::AfterWait};

using T12 = NewTriggerPhotoEnd;
// TextObj stands in both lists. With waitTime 3, firing switches PhotoTrigger off, then EndTrigger
// and TextObj on; 3 seconds later TextObj goes off and the trigger's object is destroyed.
const SwitchRow<T12> kNewTriggerPhotoEnd{
    .body = Body::Player,
    .switches = {off(DREAD_NAMED(T12, PhotoTrigger)), on(DREAD_NAMED(T12, EndTrigger)), on(DREAD_NAMED(T12, TextObj))},
    .then = Then::AfterWait,
    .afterWait = {off(DREAD_NAMED(T12, TextObj))}};

using T13 = NewTriggerReplace;
const SwitchRow<T13> kNewTriggerReplace{
    .body = Body::Player, .switches = {on(DREAD_NAMED(T13, ObjTrigger)), off(DREAD_NAMED(T13, ObjTrigger2))}, .then = Then::AfterWait};
}  // namespace

// Pastes names together, so the row must be called k plus the class name and be defined above the
// macro line. For NewTrigger with onTriggerEnter it defines that method using kNewTrigger and
// Fires::Enter. Only the two hooks that have a STORY_FIRES_ macro work.
#define SWITCH_TRIGGER(Class, hook)                                                                         \
  void Class::hook(GameObject& other) { story::fireSwitch(*this, k##Class, STORY_FIRES(hook), other); }     \
  DREAD_REGISTER(Class) { story::describeSwitch(r, k##Class); }
// Also defines WaitForSec, which fireSwitch starts; rows with Then::AfterWait need this macro
// instead of the plain one.
#define WAITING_SWITCH_TRIGGER(Class, hook) \
  SWITCH_TRIGGER(Class, hook)               \
  Sequence Class::WaitForSec() { return story::switchAfterWait(*this, k##Class); }

// The hook named here must be the one the class declares. Moving a trigger between entry and use
// means changing both places, while its row can stay as it is.
SWITCH_TRIGGER(NewTrigger, onTriggerEnter)
DREAD_DESCRIBE(NewTrigger, "Switch trigger: any body entering switches on ObjTrigger and ObjTrigger2, then its object goes.")
SWITCH_TRIGGER(New2TriggerSoldier, onTriggerEnter)
DREAD_DESCRIBE(New2TriggerSoldier, "Switch trigger: any body entering switches off ObjTrigger, on ObjTrigger2 and ObjTrigger3, then its object goes.")
SWITCH_TRIGGER(NewTrigger3, onTriggerEnter)
DREAD_DESCRIBE(NewTrigger3, "Switch trigger: any body entering switches on ObjTrigger, ObjTrigger2 and ObjTrigger3.")
SWITCH_TRIGGER(NewTrigger2, onTriggerStay)
DREAD_DESCRIBE(NewTrigger2, "Switch trigger: the player holding Use inside switches off ObjTrigger.")
SWITCH_TRIGGER(NewTrigger2a, onTriggerStay)
DREAD_DESCRIBE(NewTrigger2a, "Switch trigger: a body inside with Use held switches on ObjTrigger and off ObjTrigger2.")
SWITCH_TRIGGER(NewTriggerExp, onTriggerStay)
DREAD_DESCRIBE(NewTriggerExp, "Switch trigger: a body inside with Use held switches off ObjTrigger and on ObjTrigger1 to ObjTrigger4.")
SWITCH_TRIGGER(NewTriggerFinal, onTriggerStay)
DREAD_DESCRIBE(NewTriggerFinal, "Switch trigger: a body inside with Use held switches off ObjTrigger and on ObjTrigger1 and ObjTrigger2.")
SWITCH_TRIGGER(NewTriggerKey1, onTriggerStay)
DREAD_DESCRIBE(NewTriggerKey1, "Switch trigger: a body inside with Use held switches on ObjTrigger and ObjTrigger1.")
SWITCH_TRIGGER(NewTriggerSoldier, onTriggerStay)
DREAD_DESCRIBE(NewTriggerSoldier, "Switch trigger: a body inside with Use held switches off ObjTrigger and on ObjTrigger2.")
WAITING_SWITCH_TRIGGER(NewTriggerJerry, onTriggerEnter)
DREAD_DESCRIBE(NewTriggerJerry, "Switch trigger: the player entering switches on the T objects and off the F objects, then it goes after its wait.")
WAITING_SWITCH_TRIGGER(NewTriggerLast, onTriggerEnter)
DREAD_DESCRIBE(NewTriggerLast, "Switch trigger: the player entering switches on the T objects and off the F objects, then it goes after its wait.")
WAITING_SWITCH_TRIGGER(NewTriggerPhoto, onTriggerStay)
DREAD_DESCRIBE(NewTriggerPhoto, "Switch trigger: the player holding Use inside switches on the T objects and off the F objects, then it goes after its wait.")
WAITING_SWITCH_TRIGGER(NewTriggerPhotoEnd, onTriggerStay)
DREAD_DESCRIBE(NewTriggerPhotoEnd, "Switch trigger: the player holding Use inside swaps PhotoTrigger for EndTrigger and shows TextObj until its wait ends.")
WAITING_SWITCH_TRIGGER(NewTriggerReplace, onTriggerEnter)
DREAD_DESCRIBE(NewTriggerReplace, "Switch trigger: the player entering switches on ObjTrigger and off ObjTrigger2, then it goes after its wait.")

}  // namespace dread::game
