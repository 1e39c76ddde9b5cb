#pragma once
// A weapon lying in the world, such as the one a dead enemy drops.
#include "host/core/behaviour.hpp"
#include "host/core/sequence.hpp"

namespace dread {

class WeaponPickup : public Behaviour {
 public:
  // Destroys the pickup after `seconds` of game time.
  Sequence DestroyAfter(float seconds);
  void StartDestroyAfter(float seconds) { startSequence(DestroyAfter(seconds)); }
};

}  // namespace dread
