/*
 * Grants a key by name and leaves the rest of the pick-up to the shared steps; start() must come
 * first, because PickUpItem relies on the player and placement it stores.
 */
#include "story/key_pickup.hpp"

#include "host/fps/player_controller.hpp"
#include "host/core/registry.hpp"
#include "story/pickup_steps.hpp"

namespace dread::game {

void KeyPickup::start() { pickup::prepare(*this, itemTransform, player); }

void KeyPickup::PickUpItem(GameObject*) {
  // The key is handed over first, since finish ends by destroying this item.
  player->AddKey(itemName);
  pickup::finish(*this, itemTransform, pickupSound);
}

void KeyPickup::FreePooledObjects() { pickup::freePooledObjects(gameObject()); }

DREAD_REGISTER(KeyPickup) {
  r.state("itemTransform", &KeyPickup::itemTransform)
      .state("player", &KeyPickup::player)
      .field("pickupSound", &KeyPickup::pickupSound)
      .field("itemName", &KeyPickup::itemName)
      .op("PickUpItem", &KeyPickup::PickUpItem)
      .op("FreePooledObjects", &KeyPickup::FreePooledObjects);
}
DREAD_DESCRIBE(KeyPickup, "A key: used by the player, it adds its name to the key ring and goes.")

}  // namespace dread::game
