#pragma once
// The exit switch: the player holds the use button in its volume; waitTime
// seconds later the locked door and the off switch give way to the open door
// and the on switch, and the switch's trigger object goes.
#include <cstdint>

#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"
#include "host/core/sequence.hpp"

namespace dread {

class GameObject;

}  // namespace dread

namespace dread::game {

class EndObjectiveTrigger : public Behaviour {
 public:
  void start() override;
  void onTriggerStay(GameObject& other) override;
  Sequence WaitForSec();

  Ref<GameObject> textObject;   // shown while the switch works
  Ref<GameObject> textObject1;  // the hint, hidden once used
  int32_t waitTime = 0;         // seconds
  Ref<GameObject> DoorLocked;
  Ref<GameObject> DoorUnlocked;
  Ref<GameObject> SwitchOff;
  Ref<GameObject> SwitchOn;
  Ref<GameObject> SoundObj;
};

}  // namespace dread::game
