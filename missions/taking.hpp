#pragma once
// What every collectible mission item does, told once. The player takes the
// item from inside its trigger volume (holding the use button, except for a
// bomb); the item then disables its volume so that it is taken once, starts
// the wait after which its object goes, plays its sound where it stands and
// raises onDie, which the scene wires to a counter's increment. The counter
// keeps finding the item's tag until the object is destroyed.
#include "host/platform/animation.hpp"
#include "host/core/assets.hpp"
#include "host/platform/audio.hpp"
#include "host/platform/physics.hpp"
#include "host/core/registry.hpp"
#include "host/services.hpp"
#include "host/core/names.hpp"

namespace dread::game {

namespace missions {

template <class C>
struct ItemRow {
  bool useHeld;  // the use button must be held (tested before the body's tag)
  const char* soundName;
  const dread::AudioClip* C::*sound;
  double wait;  // before the item's object is destroyed
  // The item's own state machine, fired with "IsHappy" when taken (none: no animation).
  dread::Ref<dread::Animator> C::*animator = nullptr;
};

template <class C>
void startItem(C& self, const ItemRow<C>& row) {
  self.m_Collider = self.gameObject().template get<dread::Collider>();
  if (row.animator) self.*row.animator = self.gameObject().template get<dread::Animator>();
}

// A body stays in (or enters) the item's volume.
template <class C>
void bodyInVolume(C& self, const ItemRow<C>& row, dread::GameObject& other) {
  if (row.useHeld && !Controls::GetButton(names::kUse)) return;
  if (!other.compareTag(playerTag())) return;
  self.m_Collider->setEnabled(false);
  if (row.animator) (self.*row.animator)->SetTrigger("IsHappy");
  self.startSequence(self.waitForAnim());
  dread::PlayClipAtPoint(dread::requireClip(self.*row.sound, row.soundName), self.gameObject().position(), 1.0f);
  self.onDie.raise();
}

inline dread::Sequence destroyAfter(dread::Behaviour& self, double seconds) {
  co_await dread::wait(seconds);
  Objects::Destroy(self.gameObject());
}

template <class C>
void describeItem(dread::Reflect<C>& r, const ItemRow<C>& row) {
  r.field("onDie", &C::onDie).field(row.soundName, row.sound);
  if (row.animator) r.field("animator", row.animator);
  r.state("m_Collider", &C::m_Collider);
}

}  // namespace missions

}  // namespace dread::game
