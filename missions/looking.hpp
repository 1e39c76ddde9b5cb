#pragma once
// What every look-and-use objective does, told once. The behaviour sits on the
// player's view: each frame it casts a ray of at most 5 units along the view;
// while the first body hit bears the class's tag, the hand icon is shown, and
// holding the use button takes that object (sound at the view, object
// destroyed, icon hidden, onDie raised).
#include "host/core/names.hpp"
#include "host/platform/audio.hpp"
#include "host/platform/physics.hpp"
#include "host/core/registry.hpp"
#include "host/services.hpp"

namespace dread::game {

namespace missions {

inline constexpr float kUseReach = 5.0f;

template <class C>
struct LookRow {
  dread::TagId tag;
  const char* soundName;
  const dread::AudioClip* C::*sound;
};

template <class C>
void lookFrame(C& self, const LookRow<C>& row) {
  dread::GameObject& view = self.gameObject();
  dread::RaycastHit hit;
  if (dread::Physics::Raycast(view.position(), view.forward(), hit, kUseReach) && hit.object &&
      hit.object->compareTag(row.tag)) {
    self.handIconObject->SetActive(true);
    self.looking = true;
    if (Controls::GetButton(names::kUse)) {
      dread::PlayClipAtPoint(dread::requireClip(self.*row.sound, row.soundName), view.position(), 1.0f);
      Objects::Destroy(*hit.object);
      self.handIconObject->SetActive(false);
      self.onDie.raise();
    }
    return;  // looking stays true after a take, until a frame finds nothing tagged
  }
  self.handIconObject->SetActive(false);
  self.looking = false;
}

template <class C>
void describeLook(dread::Reflect<C>& r, const LookRow<C>& row) {
  r.field("onDie", &C::onDie)
      .field(row.soundName, row.sound)
      .state("looking", &C::looking)
      .field("handIconObject", &C::handIconObject);
}

}  // namespace missions

}  // namespace dread::game
