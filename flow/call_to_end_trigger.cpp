/*
 * Switches an object on when something tagged as the player enters the volume. Nothing here
 * switches it off again, so a later entry just repeats the call.
 */
#include "flow/call_to_end_trigger.hpp"

#include "host/core/names.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"

namespace dread::game {

void CallToEndTrigger::onTriggerEnter(GameObject& other) {
  if (other.compareTag(playerTag())) ObjTrigger->SetActive(true);
}

DREAD_REGISTER(CallToEndTrigger) { r.field(DREAD_NAMED(CallToEndTrigger, ObjTrigger).help("the object switched on when the player walks in")); }
DREAD_DESCRIBE(CallToEndTrigger, "Switches on ObjTrigger whenever the player walks into its trigger volume.")

}  // namespace dread::game
