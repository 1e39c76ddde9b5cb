#pragma once
// What every mission counter does, told once. Each frame it writes the
// class-wide count into the label on its own object and counts the active
// objects that still bear the mission's tag; when none is left it switches its
// completion objects, at once or through a timed sequence. Nothing records that
// a mission is done: the switching is repeated in every frame that finds nothing.
//
// The counter classes (counters.hpp) keep their own fields, counters and
// operations; one CounterRow per class says which of them play which part.
#include <concepts>
#include <cstdio>
#include <string>
#include <cstdint>
#include <string>
#include <vector>

#include "host/core/family.hpp"
#include "host/core/registry.hpp"
#include "host/core/sequence.hpp"
#include "host/services.hpp"
#include "host/platform/ui.hpp"

namespace dread::game {

namespace missions {

// What a counter class declares for the helper: the label it writes.
template <class C>
concept Counter = std::derived_from<C, dread::Behaviour> && requires(C& c) {
  { c.text } -> std::same_as<dread::Ref<dread::Text>&>;
};

template <class C>
struct CounterRow {
  dread::TagId tag;                          // objects still to be found
  dread::Member<C, int32_t> remaining;       // receives the number found each frame
  std::vector<dread::Switch<C>> atOnce = {};  // every frame in which nothing is left
  // The completion sequence, started anew in every such frame (none: switch at once only).
  dread::Sequence (C::*sequence)() = nullptr;
  double wait = 0.0;
  std::vector<dread::Switch<C>> afterWait = {};
  bool destroysSelf = false;  // which also ends the sequences still waiting
};

// Before the first frame: the label, and a fresh count for the whole class.
template <Counter C>
void startCounting(C& self, dread::RunStatic<int32_t>& count) {
  self.text = self.gameObject().template get<dread::Text>();
  count = 0;
}

template <Counter C>
void countFrame(C& self, const CounterRow<C>& row, const dread::RunStatic<int32_t>& count) {
  self.text->setText(std::to_string(static_cast<int32_t>(count)));
  const int32_t found = static_cast<int32_t>(Objects::FindGameObjectsWithTag(row.tag).size());
  self.*row.remaining.ptr = found;
  if (found > 0) return;
  dread::switchAll(self, row.atOnce);
  if (row.sequence) self.startSequence((self.*row.sequence)());
}

template <Counter C>
dread::Sequence completeAfterWait(C& self, const CounterRow<C>& row) {
  co_await dread::wait(row.wait);
  dread::switchAll(self, row.afterWait);
  if (row.destroysSelf) Objects::Destroy(self.gameObject());
}

// The switched objects are the fields, named in their declaration order.
template <Counter C>
void describeCounter(dread::Reflect<C>& r, const CounterRow<C>& row) {
  const std::string tag = dread::tagName(row.tag);
  const auto remaining =
      row.remaining.notes.help ? row.remaining
                               : row.remaining.help(dread::keptText("active objects tagged '" + tag + "' still to be found, counted each frame"));
  r.state(remaining).searchesTag(tag);
  const std::string none = "when no object tagged '" + tag + "' is left";
  const char* atOnce = dread::keptText(none);
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", row.wait);
  const char* later = dread::keptText(none + " and " + seconds + " s have passed");
  for (const auto& o : dread::switchedFields<C>({&row.atOnce, &row.afterWait}, {atOnce, later})) r.field(o);
  r.state(DREAD_NAMED(C, text).help("the label on its own object that shows the count of the whole class"));
}

}  // namespace missions

}  // namespace dread::game
