#pragma once
// What every look-and-use objective does, told once. The behaviour sits on the
// player's view: each frame it casts a ray of at most 5 units along the view;
// while the first body hit bears the class's tag, the hand icon is shown, and
// holding the use button takes that object (sound at the view, object
// destroyed, icon hidden, onDie raised).
#include <concepts>

#include "host/core/family.hpp"
#include "host/core/names.hpp"
#include "host/platform/audio.hpp"
#include "host/platform/physics.hpp"
#include "host/core/registry.hpp"
#include "host/services.hpp"

namespace dread::game {

namespace missions {

inline constexpr float kUseReach = 5.0f;

// What a look-and-use class declares for the helper.
template <class C>
concept LookAndUse = std::derived_from<C, dread::Behaviour> && requires(C& c) {
  { c.handIconObject } -> std::same_as<dread::Ref<dread::GameObject>&>;
  { c.looking } -> std::same_as<bool&>;
  { c.onDie } -> std::same_as<dread::Event&>;
};

template <class C>
struct LookRow {
  dread::TagId tag;
  dread::Member<C, const dread::AudioClip*> sound;
};

template <LookAndUse C>
void lookFrame(C& self, const LookRow<C>& row) {
  dread::GameObject& view = self.gameObject();
  dread::RaycastHit hit;
  if (dread::Physics::Raycast(view.position(), view.forward(), hit, kUseReach) && hit.object &&
      hit.object->compareTag(row.tag)) {
    self.handIconObject->SetActive(true);
    self.looking = true;
    if (Controls::GetButton(names::kUse)) {
      dread::PlayClipAtPoint(dread::requireClip(self.*row.sound.ptr, row.sound.name), view.position(), 1.0f);
      Objects::Destroy(*hit.object);
      self.handIconObject->SetActive(false);
      self.onDie.raise();
    }
    return;  // looking stays true after a take, until a frame finds nothing tagged
  }
  self.handIconObject->SetActive(false);
  self.looking = false;
}

template <LookAndUse C>
void describeLook(dread::Reflect<C>& r, const LookRow<C>& row) {
  r.searchesTag(dread::tagName(row.tag)).fields(DREAD_NAMED(C, onDie).help("operations called when the item is taken: Path/Type.Operation"), row.sound).state(DREAD_NAMED(C, looking).help("the view meets an object it takes, so the hand icon shows")).field(DREAD_NAMED(C, handIconObject).help("the hand icon shown while the player can use the object"));
}

}  // namespace missions

}  // namespace dread::game
