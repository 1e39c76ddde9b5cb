#include "flow/end_objective_trigger.hpp"

#include "host/core/names.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/services.hpp"

namespace dread::game {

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
  Objects::Destroy(gameObject());
}

DREAD_REGISTER(EndObjectiveTrigger) {
  r.field(DREAD_NAMED(EndObjectiveTrigger, textObject))
      .field(DREAD_NAMED(EndObjectiveTrigger, textObject1))
      .field(DREAD_NAMED(EndObjectiveTrigger, waitTime))
      .field(DREAD_NAMED(EndObjectiveTrigger, DoorLocked))
      .field(DREAD_NAMED(EndObjectiveTrigger, DoorUnlocked))
      .field(DREAD_NAMED(EndObjectiveTrigger, SwitchOff))
      .field(DREAD_NAMED(EndObjectiveTrigger, SwitchOn))
      .field(DREAD_NAMED(EndObjectiveTrigger, SoundObj));
}
DREAD_DESCRIBE(EndObjectiveTrigger, "The exit switch: held Use in its volume swaps the locked door and off switch for the open door and on switch after waitTime.")

}  // namespace dread::game
