#pragma once
// A member of a class under the name that scene files, scenarios and messages
// use for it, with the notes an editor shows beside a field. Named once, by
// DREAD_NAMED, and registered from there (registry.hpp) or kept in a family's row.
#include <cstddef>
#include <span>
#include <type_traits>

namespace dread {

// What the reference and editors may say of a field beyond its type. Empty
// until someone writes them: `DREAD_NAMED(Self, speed).help("metres per second")`.
struct FieldNotes {
  const char* help = nullptr;          // one line
  bool required = false;               // a scene must set it...
  const char* requiredWhen = nullptr;  // ...only when this holds (in words), if given
  std::span<const char* const> choices{};  // the values a text field admits, when a closed set
  bool overbright = false;  // a colour that multiplies another (a tint): its numbers may pass 1
};

template <class C, class M>
struct Member {
  const char* name;
  M C::*ptr;
  FieldNotes notes{};

  constexpr Member help(const char* text) const {
    Member m = *this;
    m.notes.help = text;
    return m;
  }
  constexpr Member required(const char* when = nullptr) const {
    Member m = *this;
    m.notes.required = true;
    m.notes.requiredWhen = when;
    return m;
  }
  constexpr Member overbright() const {
    Member m = *this;
    m.notes.overbright = true;
    return m;
  }
  constexpr Member oneOf(std::span<const char* const> values) const {
    Member m = *this;
    m.notes.choices = values;
    return m;
  }
};

// The member of C, also when a base of C declares it.
template <class C, class M, class B>
  requires std::is_base_of_v<B, C>
constexpr Member<C, M> member(const char* name, M B::*ptr) {
  return {name, ptr};
}
// Under a scene name other than the member's own.
template <class C, class M, class B>
  requires std::is_base_of_v<B, C>
constexpr Member<C, M> member(const char* sceneName, const char* /*memberName*/, M B::*ptr) {
  return {sceneName, ptr};
}

}  // namespace dread

// The member `m` of class `C` with its name, written once: DREAD_NAMED(Self, speed)
// is the member `speed` under the name "speed". A scene name that differs from the
// member's comes third: DREAD_NAMED(Self, rotationFrozen, "freezeRotation").
// Inside DREAD_REGISTER the registered class is `Self`.
#define DREAD_NAMED(C, m, ...) ::dread::member<C>(__VA_OPT__(__VA_ARGS__, ) #m, &C::m)
