#pragma once
// The pieces that families of near-identical behaviours share. A family keeps
// one row per class (what differs: tags, texts, waits, the fields it switches),
// one helper for the common steps whose needs a concept names, and registers
// each member from the same row entries, so a member's name is written once:
//
//   const CounterRow<FuseMission> kFuseMission{
//       .remaining = DREAD_NAMED(FuseMission, fuse),
//       .atOnce = {on(DREAD_NAMED(FuseMission, textObj))}, ...};
//   DREAD_REGISTER(FuseMission) { r.state(kFuseMission.remaining); }
#include <initializer_list>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "host/core/gameobject.hpp"
#include "host/core/handle.hpp"
#include "host/core/member.hpp"

namespace dread {

// One completion step: the object held by a field goes on or off.
template <class C>
struct Switch {
  Member<C, Ref<GameObject>> field;
  bool active;
};
template <class C>
constexpr Switch<C> on(Member<C, Ref<GameObject>> f) {
  return {f, true};
}
template <class C>
constexpr Switch<C> off(Member<C, Ref<GameObject>> f) {
  return {f, false};
}

// Switches in the order given, which is the declaration order of the fields.
// A missing object stops the steps there (MissingReference).
template <class C>
void switchAll(C& self, const std::vector<Switch<C>>& steps) {
  for (const Switch<C>& s : steps) (self.*s.field.ptr)->SetActive(s.active);
}

// A text made once at registration, kept for the program's life.
inline const char* keptText(std::string s) {
  static std::set<std::string> kept;
  return kept.insert(std::move(s)).first->c_str();
}

// The fields that a row's switch lists name, each once, in first-named order.
// With `when` (one phrase per list, "when the last is gone"), each field gets
// its help line saying what becomes of its object, and is required for the steps
// after it: a missing object stops the switching there (`dread check` warns).
template <class C>
std::vector<Member<C, Ref<GameObject>>> switchedFields(std::initializer_list<const std::vector<Switch<C>>*> lists,
                                                       std::initializer_list<const char*> when = {}) {
  std::vector<Member<C, Ref<GameObject>>> out;
  size_t i = 0;
  for (const auto* list : lists) {
    const char* phrase = i < when.size() ? when.begin()[i] : nullptr;
    ++i;
    for (const Switch<C>& s : *list) {
      bool seen = false;
      for (const auto& o : out) seen = seen || o.ptr == s.field.ptr;
      if (seen) continue;
      Member<C, Ref<GameObject>> m = s.field;
      if (phrase && !m.notes.help)
        m = m.help(keptText(std::string("the object switched ") + (s.active ? "on " : "off ") + phrase)).required("the switching is to go on past it");
      out.push_back(m);
    }
  }
  return out;
}

}  // namespace dread
