#pragma once
// What every collectible mission item does, told once. The player takes the
// item from inside its trigger volume (holding the use button, except for a
// bomb); the item then disables its volume so that it is taken once, starts
// the wait after which its object goes, plays its sound where it stands and
// raises onDie, which the scene wires to a counter's increment. The counter
// keeps finding the item's tag until the object is destroyed.
#include <concepts>

#include "host/platform/animation.hpp"
#include "host/core/family.hpp"
#include "host/core/assets.hpp"
#include "host/platform/audio.hpp"
#include "host/platform/physics.hpp"
#include "host/core/registry.hpp"
#include "host/services.hpp"
#include "host/core/names.hpp"

namespace dread::game {

namespace missions {

// What an item class declares for the helpers.
template <class C>
concept Item = std::derived_from<C, dread::Behaviour> && requires(C& c) {
  { c.m_Collider } -> std::same_as<dread::Ref<dread::Collider>&>;
  { c.onDie } -> std::same_as<dread::Event&>;
  { c.waitForAnim() } -> std::same_as<dread::Sequence>;
};

template <class C>
struct ItemRow {
  bool useHeld;  // the use button must be held (tested before the body's tag)
  dread::Member<C, const dread::AudioClip*> sound;
  double wait;  // before the item's object is destroyed
  // The item's own state machine, fired with "IsHappy" when taken (none: no animation).
  dread::Member<C, dread::Ref<dread::Animator>> animator = {nullptr, nullptr};
};

template <Item C>
void startItem(C& self, const ItemRow<C>& row) {
  self.m_Collider = self.gameObject().template get<dread::Collider>();
  if (row.animator.ptr) self.*row.animator.ptr = self.gameObject().template get<dread::Animator>();
}

// A body stays in (or enters) the item's volume.
template <Item C>
void bodyInVolume(C& self, const ItemRow<C>& row, dread::GameObject& other) {
  if (row.useHeld && !Controls::GetButton(names::kUse)) return;
  if (!other.compareTag(playerTag())) return;
  self.m_Collider->setEnabled(false);
  if (row.animator.ptr) (self.*row.animator.ptr)->SetTrigger("IsHappy");
  self.startSequence(self.waitForAnim());
  dread::PlayClipAtPoint(dread::requireClip(self.*row.sound.ptr, row.sound.name), self.gameObject().position(), 1.0f);
  self.onDie.raise();
}

inline dread::Sequence destroyAfter(dread::Behaviour& self, double seconds) {
  co_await dread::wait(seconds);
  Objects::Destroy(self.gameObject());
}

template <Item C>
void describeItem(dread::Reflect<C>& r, const ItemRow<C>& row) {
  r.fields(DREAD_NAMED(C, onDie).help("operations called when the item is taken: Path/Type.Operation"), row.sound);
  if (row.animator.ptr) r.field(row.animator);
  r.state(DREAD_NAMED(C, m_Collider).help("its own volume, switched off when the item is taken"));
}

}  // namespace missions

}  // namespace dread::game
