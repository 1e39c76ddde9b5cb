/*
 * Hands a dropped weapon's rounds to the player and removes the object. The use action and trigger
 * contact both end in PickUpItem, which finds the weapon handling, adds the rounds and destroys
 * the object. DestroyAfter ends in the same destroy call, without giving ammo.
 */
#include "host/fps/weapon_pickup.hpp"

#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/core/scene.hpp"
#include "host/core/run_context.hpp"
#include "host/fps/damage.hpp"
#include "host/fps/player_controller.hpp"

namespace dread {

Sequence WeaponPickup::DestroyAfter(float seconds) {
  co_await wait(seconds);
  RunContext::current().destroy(gameObject());
}

void WeaponPickup::PickUpItem(GameObject* user) {
  if (pickedUp || !user) return;
  PlayerController* pc = user->getInParents<PlayerController>();
  WeaponHandling* weapon = (pc ? pc->gameObject() : *user).getInChildren<WeaponHandling>(true);
  // pickedUp is set only once a weapon is found, so a failed try leaves the pickup usable. After a
  // success the flag turns further calls away.
  if (!weapon) return;
  pickedUp = true;
  weapon->AddAmmo(ammo);
  RunContext::current().destroy(gameObject());
}

void WeaponPickup::onTriggerEnter(GameObject& other) {
  if (other.getInParents<PlayerController>()) PickUpItem(&other);
}

DREAD_REGISTER(WeaponPickup) {
  r.field(DREAD_NAMED(Self, ammo).help("rounds it adds to the player's reserve when picked up"))
      .state(DREAD_NAMED(Self, pickedUp).help("it has been picked up"))
      .op(DREAD_NAMED(Self, StartDestroyAfter, "DestroyAfter"))
      .op(DREAD_NAMED(Self, PickUpItem));
}
DREAD_DESCRIBE(WeaponPickup,
               "A weapon lying in the level: picked up (use or walking into it) it adds its ammo to the player's "
               "reserve; DestroyAfter removes it after a time.")

}  // namespace dread
