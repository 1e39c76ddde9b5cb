#include "story/simple_pickup.hpp"

#include "host/fps/player_controller.hpp"
#include "host/core/registry.hpp"

namespace dread::game {

// Raised while the item is still in the scene: listeners may look at it.
void SimplePickup::taken() {
  onDie_1.raise();
  onDie_2.raise();
}

DREAD_REGISTER(SimplePickup) {
  pickup::placement(r).fields(DREAD_NAMED(Self, onDie_1).help("raised first when the item is taken"), DREAD_NAMED(Self, onDie_2).help("raised second when the item is taken"), DREAD_NAMED(Self, pickupSound).help("played at the item's position when it is taken"));
  pickup::operations(r);
}
DREAD_DESCRIBE(SimplePickup, "An item taken with the use action; its two events wire what taking it means to the level.")

}  // namespace dread::game
