#include "story/simple_pickup.hpp"

#include "host/fps/player_controller.hpp"
#include "host/core/registry.hpp"
#include "story/pickup_steps.hpp"

namespace dread::game {

void SimplePickup::start() { pickup::prepare(*this, itemTransform, player); }

void SimplePickup::PickUpItem(GameObject*) {
  // Raised while the item is still in the scene: listeners may look at it.
  onDie_1.raise();
  onDie_2.raise();
  pickup::finish(*this, itemTransform, pickupSound);
}

void SimplePickup::FreePooledObjects() { pickup::freePooledObjects(gameObject()); }

DREAD_REGISTER(SimplePickup) {
  r.state(DREAD_NAMED(SimplePickup, itemTransform))
      .state(DREAD_NAMED(SimplePickup, player))
      .field(DREAD_NAMED(SimplePickup, onDie_1))
      .field(DREAD_NAMED(SimplePickup, onDie_2))
      .field(DREAD_NAMED(SimplePickup, pickupSound))
      .op(DREAD_NAMED(SimplePickup, PickUpItem))
      .op(DREAD_NAMED(SimplePickup, FreePooledObjects));
}
DREAD_DESCRIBE(SimplePickup, "An item taken with the use action; its two events wire what taking it means to the level.")

}  // namespace dread::game
