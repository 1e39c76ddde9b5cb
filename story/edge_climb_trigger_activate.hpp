#pragma once
// Switches on the box volume at a climbable edge when any body walks in, so
// that the player can climb there from then on (the player controller climbs
// in EdgeClimb volumes). It never switches it off again.
#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"

namespace dread {
class BoxCollider;
}

namespace dread::game {

class EdgeClimbTriggerActivate : public Behaviour {
 public:
  void onTriggerEnter(GameObject& other) override;

  Ref<BoxCollider> triggerToActivate;
};

}  // namespace dread::game
