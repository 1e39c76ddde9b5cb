#pragma once
// A weapon lying in the world, such as the one a dead enemy drops. Picked up
// (the use action's PickUpItem, or the player walking into its trigger
// volume) it gives the player's weapon handling its `ammo` rounds and goes.
#include <cstdint>

#include "host/core/behaviour.hpp"
#include "host/core/sequence.hpp"

namespace dread {

class GameObject;

class WeaponPickup : public Behaviour {
 public:
  // Destroys the pickup after `seconds` of game time.
  Sequence DestroyAfter(float seconds);
  void StartDestroyAfter(float seconds) { startSequence(DestroyAfter(seconds)); }
  void PickUpItem(GameObject* user);
  void onTriggerEnter(GameObject& other) override;

  int32_t ammo = 12;
  bool pickedUp = false;  // state
};

}  // namespace dread
