/*
 * Runs a switch that the player works by holding the use button inside a volume. onTriggerStay
 * gives the immediate feedback, text and sound, and starts WaitForSec, which exchanges the locked
 * objects for the unlocked ones after the delay and ends by destroying the object that carries
 * this behaviour.
 */
#include "flow/end_objective_trigger.hpp"

#include "host/core/names.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/services.hpp"

namespace dread::game {

// Hides the message whatever its state in the scene, so that it first appears when the switch is
// used.
void EndObjectiveTrigger::start() { textObject->SetActive(false); }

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
  // Stays last, because the object destroyed here is the one this sequence runs on.
  Objects::Destroy(gameObject());
}

DREAD_REGISTER(EndObjectiveTrigger) {
  r.field("textObject", &EndObjectiveTrigger::textObject)
      .field("textObject1", &EndObjectiveTrigger::textObject1)
      .field("waitTime", &EndObjectiveTrigger::waitTime)
      .field("DoorLocked", &EndObjectiveTrigger::DoorLocked)
      .field("DoorUnlocked", &EndObjectiveTrigger::DoorUnlocked)
      .field("SwitchOff", &EndObjectiveTrigger::SwitchOff)
      .field("SwitchOn", &EndObjectiveTrigger::SwitchOn)
      .field("SoundObj", &EndObjectiveTrigger::SoundObj);
}
DREAD_DESCRIBE(EndObjectiveTrigger, "The exit switch: held Use in its volume swaps the locked door and off switch for the open door and on switch after waitTime.")

}  // namespace dread::game
