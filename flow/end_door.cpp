#include "flow/end_door.hpp"

#include "host/core/names.hpp"
#include "host/platform/audio.hpp"
#include "host/fps/player_controller.hpp"
#include "host/core/gameobject.hpp"
#include "host/platform/physics.hpp"
#include "host/core/registry.hpp"
#include "host/platform/render.hpp"

namespace dread::game {

void EndDoor::PickUpItem() {
  if (player->hasHammer && !hammerUsed) {
    // Bodies added at run time: the boards fall off under gravity.
    board1->add<Rigidbody>();
    board2->add<Rigidbody>();
    hammerUsed = true;
  } else if (player->hasBattery && !batteryUsed) {
    sphere1->setMaterial(lightButtonGreen);
    sphere2->setMaterial(lightButtonGreen);
    batteries->SetActive(true);
    batteryUsed = true;
  } else if (player->hasKey && !keyUsed) {
    Ref<AudioSource> source("AudioSource (on the door)");
    source = gameObject().get<AudioSource>();
    source->PlayOneShot(keyUse);
    keyUsed = true;
  }
  checkEnd();
}

void EndDoor::checkEnd() {
  if (hammerUsed && batteryUsed && keyUsed) EndLevel->SetActive(true);
}

void EndDoor::onTriggerEnter(GameObject& other) {
  if (!other.compareTag(playerTag())) return;
  // What the player carries counts, not what was used.
  if (player->hasHammer || player->hasBattery || player->hasKey)
    text2->SetActive(true);
  else
    text1->SetActive(true);
}

void EndDoor::onTriggerExit(GameObject& other) {
  if (!other.compareTag(playerTag())) return;
  text1->SetActive(false);
  text2->SetActive(false);
}

DREAD_REGISTER(EndDoor) {
  r.field(DREAD_NAMED(EndDoor, player))
      .field(DREAD_NAMED(EndDoor, board1))
      .field(DREAD_NAMED(EndDoor, board2))
      .field(DREAD_NAMED(EndDoor, sphere1))
      .field(DREAD_NAMED(EndDoor, sphere2))
      .field(DREAD_NAMED(EndDoor, lightButtonGreen))
      .field(DREAD_NAMED(EndDoor, batteries))
      .field(DREAD_NAMED(EndDoor, keyUse))
      .field(DREAD_NAMED(EndDoor, EndLevel))
      .field(DREAD_NAMED(EndDoor, text1))
      .field(DREAD_NAMED(EndDoor, text2))
      .state(DREAD_NAMED(EndDoor, hammerUsed))
      .state(DREAD_NAMED(EndDoor, batteryUsed))
      .state(DREAD_NAMED(EndDoor, keyUsed))
      .op(DREAD_NAMED(EndDoor, PickUpItem))
      .op(DREAD_NAMED(EndDoor, checkEnd));
}
DREAD_DESCRIBE(EndDoor, "The exit door that takes the hammer, the battery and the key in turn, one per use, then switches on the level's end.")

}  // namespace dread::game
