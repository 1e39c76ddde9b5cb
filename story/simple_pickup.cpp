/*
 * Announces the taking through two events, then runs the shared pick-up ending; start() has to run
 * first, since finish plays the sound at the placement it stored.
 */
#include "story/simple_pickup.hpp"

#include "host/fps/player_controller.hpp"
#include "host/core/registry.hpp"
#include "story/pickup_steps.hpp"

namespace dread::game {

void SimplePickup::start() { pickup::prepare(*this, itemTransform, player); }

void SimplePickup::PickUpItem(GameObject*) {
  // Raised while the item is still in the scene: listeners may look at it.
  onDie_1.raise();
  // The second event follows the first, so its listeners find the level as the first event's
  // listeners left it.
  onDie_2.raise();
  pickup::finish(*this, itemTransform, pickupSound);
}

// finish does this freeing itself, so taking the item needs no separate call.
void SimplePickup::FreePooledObjects() { pickup::freePooledObjects(gameObject()); }

DREAD_REGISTER(SimplePickup) {
  r.state("itemTransform", &SimplePickup::itemTransform)
      .state("player", &SimplePickup::player)
      .field("onDie_1", &SimplePickup::onDie_1)
      .field("onDie_2", &SimplePickup::onDie_2)
      .field("pickupSound", &SimplePickup::pickupSound)
      .op("PickUpItem", &SimplePickup::PickUpItem)
      .op("FreePooledObjects", &SimplePickup::FreePooledObjects);
}
DREAD_DESCRIBE(SimplePickup, "An item taken with the use action; its two events wire what taking it means to the level.")

}  // namespace dread::game
