#pragma once
// What every story trigger does, told once. A trigger fires on a body entering
// its volume, or at every physics step a body stays in it while the use button
// is held (held, not newly pressed); some answer only the player. Firing
// switches scene objects in the order of the fields that hold them and may
// start WaitForSec, which ends in more switches and the trigger's destruction.
// Nothing records that a trigger fired: every occasion fires it again.
//
// The trigger classes (text_triggers.hpp, switch_triggers.hpp) keep their own
// fields; one row per class says how it fires and what it switches.
#include <concepts>
#include <cstdint>
#include <vector>

#include "host/core/family.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/handle.hpp"
#include "host/core/names.hpp"
#include "host/core/registry.hpp"
#include "host/core/sequence.hpp"
#include "host/services.hpp"

namespace dread::game::story {

// The hook a class overrides says how it fires.
enum class Fires { Enter, StayUse };
#define STORY_FIRES_onTriggerEnter ::dread::game::story::Fires::Enter
#define STORY_FIRES_onTriggerStay ::dread::game::story::Fires::StayUse
#define STORY_FIRES(hook) STORY_FIRES_##hook

enum class Body { Player, Any };

inline bool fires(Fires how, Body who, const GameObject& other) {
  if (how == Fires::StayUse && !Controls::GetButton(names::kUse)) return false;
  return who == Body::Any || other.compareTag(::dread::playerTag());
}

template <class C>
concept Trigger = std::derived_from<C, Behaviour>;

// A trigger with a timed sequence: WaitForSec waits waitTime, whole seconds
// (int32_t) or fractional ones (float) as the class declares it.
template <class C>
concept WaitingTrigger = Trigger<C> && requires(C& c) {
  { c.WaitForSec() } -> std::same_as<Sequence>;
  static_cast<double>(c.waitTime);
};

// Switches are the host's family pieces: on(DREAD_NAMED(C, field)) / off(...),
// played in order by switchAll.
using ::dread::off;
using ::dread::on;
using ::dread::Switch;
using ::dread::switchAll;

}  // namespace dread::game::story
