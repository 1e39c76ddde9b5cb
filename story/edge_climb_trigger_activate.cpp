/*
 * Enables a linked box collider when something enters this object's trigger; the entering object
 * is not looked at, and later entries set the same state again.
 */
#include "story/edge_climb_trigger_activate.hpp"

#include "host/core/registry.hpp"
#include "host/platform/physics.hpp"

namespace dread::game {

void EdgeClimbTriggerActivate::onTriggerEnter(GameObject&) { triggerToActivate->setEnabled(true); }

DREAD_REGISTER(EdgeClimbTriggerActivate) { r.field(DREAD_NAMED(EdgeClimbTriggerActivate, triggerToActivate).help("the climbable edge's volume switched on")); }
DREAD_DESCRIBE(EdgeClimbTriggerActivate, "Switches on a climbable edge's volume when any body walks in, for good.")

}  // namespace dread::game
