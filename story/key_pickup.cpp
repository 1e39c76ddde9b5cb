/*
 * Handles taking a key: the base class's PickUpItem calls taken first, which adds itemName to the
 * player's key ring, then plays the sound and destroys the item.
 */
#include "story/key_pickup.hpp"

#include "host/fps/player_controller.hpp"
#include "host/core/registry.hpp"

namespace dread::game {

void KeyPickup::taken() { player->AddKey(itemName); }

DREAD_REGISTER(KeyPickup) {
  pickup::placement(r).fields(DREAD_NAMED(Self, pickupSound).help("played at the item's position when it is picked up"), DREAD_NAMED(Self, itemName).help("the key name added to the key ring; equals the doorName of the door it opens"));
  pickup::operations(r);
}
DREAD_DESCRIBE(KeyPickup, "A key: used by the player, it adds its name to the key ring and goes.")

}  // namespace dread::game
