/*
 * Registers a climbable ledge volume with one setting, its climb speed; the class itself holds no
 * climbing logic.
 */
#include "host/fps/edge_climb.hpp"

#include "host/core/registry.hpp"

namespace dread {

DREAD_REGISTER(EdgeClimb) { r.field(DREAD_NAMED(EdgeClimb, climbSpeed).help("units per second upward")); }
DREAD_DESCRIBE(EdgeClimb, "A ledge's box volume: the player holding Use (or pushing forward) inside climbs to its top at climbSpeed.")

}  // namespace dread
