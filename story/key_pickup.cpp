#include "story/key_pickup.hpp"

#include "host/fps/player_controller.hpp"
#include "host/core/registry.hpp"
#include "story/pickup_steps.hpp"

namespace dread::game {

void KeyPickup::start() { pickup::prepare(*this, itemTransform, player); }

void KeyPickup::PickUpItem(GameObject*) {
  player->AddKey(itemName);
  pickup::finish(*this, itemTransform, pickupSound);
}

void KeyPickup::FreePooledObjects() { pickup::freePooledObjects(gameObject()); }

DREAD_REGISTER(KeyPickup) {
  r.state(DREAD_NAMED(KeyPickup, itemTransform))
      .state(DREAD_NAMED(KeyPickup, player))
      .field(DREAD_NAMED(KeyPickup, pickupSound))
      .field(DREAD_NAMED(KeyPickup, itemName))
      .op(DREAD_NAMED(KeyPickup, PickUpItem))
      .op(DREAD_NAMED(KeyPickup, FreePooledObjects));
}
DREAD_DESCRIBE(KeyPickup, "A key: used by the player, it adds its name to the key ring and goes.")

}  // namespace dread::game
