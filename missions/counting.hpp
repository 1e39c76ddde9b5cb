#pragma once
// What every mission counter does, told once. Each frame it writes the
// class-wide count into the label on its own object and counts the active
// objects that still bear the mission's tag; when none is left it switches its
// completion objects, at once or through a timed sequence. Nothing records that
// a mission is done: the switching is repeated in every frame that finds nothing.
//
// The counter classes (counters.hpp) keep their own fields, counters and
// operations; one CounterRow per class says which of them play which part.
#include <cstdint>
#include <string>
#include <vector>

#include "host/core/registry.hpp"
#include "host/core/sequence.hpp"
#include "host/services.hpp"
#include "host/platform/ui.hpp"

namespace dread::game {

namespace missions {

template <class C>
using ObjectField = dread::Ref<dread::GameObject> C::*;

// One completion step: switch the object held by a field on or off.
template <class C>
struct Switch {
  ObjectField<C> field;
  bool active;
};
template <class C>
Switch<C> on(ObjectField<C> f) {
  return {f, true};
}
template <class C>
Switch<C> off(ObjectField<C> f) {
  return {f, false};
}

template <class C, class M>
struct Named {
  const char* name;
  M C::*member;
};

template <class C>
struct CounterRow {
  dread::TagId tag;                       // objects still to be found
  dread::RunStatic<int32_t>& count;       // the class-wide counter the label shows
  Named<C, void()> increment;             // the operation that scene events call
  Named<C, int32_t> remaining;            // receives the number found each frame
  std::vector<Named<C, dread::Ref<dread::GameObject>>> objects;  // declaration order
  std::vector<Switch<C>> atOnce = {};     // every frame in which nothing is left
  // The completion sequence, started anew in every such frame (none: switch at once only).
  dread::Sequence (C::*sequence)() = nullptr;
  double wait = 0.0;
  std::vector<Switch<C>> afterWait = {};
  bool destroysSelf = false;              // which also ends the sequences still waiting
};

template <class C>
void switchAll(C& self, const std::vector<Switch<C>>& steps) {
  for (const Switch<C>& s : steps) (self.*s.field)->SetActive(s.active);
}

// Before the first frame: the label, and a fresh count for the whole class.
template <class C>
void startCounting(C& self, const CounterRow<C>& row) {
  self.text = self.gameObject().template get<dread::Text>();
  row.count = 0;
}

template <class C>
void countFrame(C& self, const CounterRow<C>& row) {
  self.text->setText(std::to_string(static_cast<int32_t>(row.count)));
  const int32_t found = static_cast<int32_t>(Objects::FindGameObjectsWithTag(row.tag).size());
  self.*row.remaining.member = found;
  if (found > 0) return;
  switchAll(self, row.atOnce);
  if (row.sequence) self.startSequence((self.*row.sequence)());
}

template <class C>
dread::Sequence completeAfterWait(C& self, const CounterRow<C>& row) {
  co_await dread::wait(row.wait);
  switchAll(self, row.afterWait);
  if (row.destroysSelf) Objects::Destroy(self.gameObject());
}

template <class C>
void describeCounter(dread::Reflect<C>& r, const CounterRow<C>& row) {
  r.state(row.remaining.name, row.remaining.member);
  for (const auto& o : row.objects) r.field(o.name, o.member);
  r.state("text", &C::text);
  r.op(row.increment.name, row.increment.member);
}

}  // namespace missions

}  // namespace dread::game
