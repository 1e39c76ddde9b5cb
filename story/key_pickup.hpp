#pragma once
// A key lying in the level. Used by the player (the use action calls
// PickUpItem), it adds its name to the player's key ring and goes.
#include <string>

#include "story/pickup_steps.hpp"

namespace dread::game {

class KeyPickup : public Behaviour {
 public:
  void start() override;
  void PickUpItem(GameObject* user);
  void FreePooledObjects();

  Ref<GameObject> itemTransform{"itemTransform"};  // cached before the first frame
  Ref<PlayerController> player{"player"};          // found before the first frame
  const AudioClip* pickupSound = nullptr;
  std::string itemName;  // the key name; equals the doorName of the door it opens
};

}  // namespace dread::game
