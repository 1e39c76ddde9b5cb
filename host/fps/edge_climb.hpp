#pragma once
// A climbable edge: a box trigger volume at a ledge, on an object with this
// component. While the player's mover is inside an enabled one and the use
// button or forward is held, the player controller lifts the player at
// `climbSpeed` until its feet reach the top of the box, then puts it over the
// edge (forward by its body's width) to stand on what is there.
//
// What it leaves out: hands, animation and camera motion; any check that there
// is room on top (the box's top is taken as the ledge's height); climbing down;
// a stamina or timing; boxes turned away from the upright (the top is taken
// from the box's centre, size and the object's scale, not its rotation).
#include "host/core/behaviour.hpp"

namespace dread {

class EdgeClimb : public Behaviour {
 public:
  float climbSpeed = 2.0f;  // units per second upward
};

}  // namespace dread
