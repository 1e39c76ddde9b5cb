#pragma once
// An item the player takes with the use action. What taking it means to the
// level is wired in the scene to its two events.
#include "host/core/event.hpp"
#include "story/pickup_item.hpp"

namespace dread::game {

class SimplePickup : public PickupItem {
 public:
  Event onDie_1;
  Event onDie_2;

 protected:
  void taken() override;
};

}  // namespace dread::game
