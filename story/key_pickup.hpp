#pragma once
// A key lying in the level. Used by the player (the use action calls
// PickUpItem), it adds its name to the player's key ring and goes.
#include <string>

#include "story/pickup_item.hpp"

namespace dread::game {

class KeyPickup : public PickupItem {
 public:
  std::string itemName;  // the key name; equals the doorName of the door it opens

 protected:
  void taken() override;
};

}  // namespace dread::game
