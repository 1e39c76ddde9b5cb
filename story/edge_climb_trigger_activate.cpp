#include "story/edge_climb_trigger_activate.hpp"

#include "host/core/registry.hpp"
#include "host/platform/physics.hpp"

namespace dread::game {

void EdgeClimbTriggerActivate::onTriggerEnter(GameObject&) { triggerToActivate->setEnabled(true); }

DREAD_REGISTER(EdgeClimbTriggerActivate) { r.field("triggerToActivate", &EdgeClimbTriggerActivate::triggerToActivate); }

}  // namespace dread::game
