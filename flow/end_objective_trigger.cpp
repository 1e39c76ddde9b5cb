/*
 * Turns a held use button inside a volume into a delayed swap of door and switch objects.
 * onTriggerStay gives the immediate response, text and sound, and starts WaitForSec, which makes
 * the swap and then removes the trigger itself.
 */
#include "flow/end_objective_trigger.hpp"

#include "host/core/names.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/services.hpp"

namespace dread::game {

// Hidden here so that the text first appears when the switch is used.
void EndObjectiveTrigger::start() { textObject->SetActive(false); }

// Polled while something stays in the volume, so the button may be pressed before or after walking
// in; both the button and the player's tag are needed.
void EndObjectiveTrigger::onTriggerStay(GameObject& other) {
  if (!Controls::GetButton(names::kUse) || !other.compareTag(playerTag())) return;
  textObject->SetActive(true);
  textObject1->SetActive(false);
  SoundObj->SetActive(true);
  // A new wait at every step the button is held: the first to end swaps the
  // door and destroys this object, which ends the others.
  startSequence(WaitForSec());
}

Sequence EndObjectiveTrigger::WaitForSec() {
  co_await wait(static_cast<double>(waitTime));
  textObject->SetActive(false);
  DoorLocked->SetActive(false);
  DoorUnlocked->SetActive(true);
  SwitchOff->SetActive(false);
  SwitchOn->SetActive(true);
  // Last on purpose: the sequence belongs to this object, so the swap must be complete before it
  // goes.
  Objects::Destroy(gameObject());
}

DREAD_REGISTER(EndObjectiveTrigger) {
  r.field(DREAD_NAMED(EndObjectiveTrigger, textObject).help("a text shown while the switch is working"))
      .field(DREAD_NAMED(EndObjectiveTrigger, textObject1).help("a hint text that is hidden once the switch is used"))
      .field(DREAD_NAMED(EndObjectiveTrigger, waitTime).help("the wait between use and the swap (seconds)"))
      .field(DREAD_NAMED(EndObjectiveTrigger, DoorLocked).help("the closed door, hidden at the swap"))
      .field(DREAD_NAMED(EndObjectiveTrigger, DoorUnlocked).help("the open door, shown at the swap"))
      .field(DREAD_NAMED(EndObjectiveTrigger, SwitchOff).help("the switch in its off state, hidden at the swap"))
      .field(DREAD_NAMED(EndObjectiveTrigger, SwitchOn).help("the switch in its on state, shown at the swap"))
      .field(DREAD_NAMED(EndObjectiveTrigger, SoundObj).help("the sound played when the switch is used (activated)"));
}
DREAD_DESCRIBE(EndObjectiveTrigger, "The exit switch: held Use in its volume swaps the locked door and off switch for the open door and on switch after waitTime.")

}  // namespace dread::game
