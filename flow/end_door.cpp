/*
 * Lets the player spend carried items on a door, one per call of PickUpItem, and activates
 * EndLevel once all three are spent. The item flags belong to the player controller and are only
 * read here; the door records what it took in its own used flags. The trigger hooks merely switch
 * hint texts and spend nothing.
 */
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
  // The else-if chain spends at most one item per call and passes over spent or missing ones: with
  // hammer and key but no battery, the first call drops the boards and the second reaches the key
  // branch.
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
  // Runs even when nothing was spent, so EndLevel comes on in the same call that sets the last
  // flag.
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
  // Clears both hints, since the player's items may have changed after entry and no longer tell
  // which one was shown.
  text1->SetActive(false);
  text2->SetActive(false);
}

DREAD_REGISTER(EndDoor) {
  r.field("player", &EndDoor::player)
      .field("board1", &EndDoor::board1)
      .field("board2", &EndDoor::board2)
      .field("sphere1", &EndDoor::sphere1)
      .field("sphere2", &EndDoor::sphere2)
      .field("lightButtonGreen", &EndDoor::lightButtonGreen)
      .field("batteries", &EndDoor::batteries)
      .field("keyUse", &EndDoor::keyUse)
      .field("EndLevel", &EndDoor::EndLevel)
      .field("text1", &EndDoor::text1)
      .field("text2", &EndDoor::text2)
      .state("hammerUsed", &EndDoor::hammerUsed)
      .state("batteryUsed", &EndDoor::batteryUsed)
      .state("keyUsed", &EndDoor::keyUsed)
      .op("PickUpItem", &EndDoor::PickUpItem)
      .op("checkEnd", &EndDoor::checkEnd);
}
DREAD_DESCRIBE(EndDoor, "The exit door that takes the hammer, the battery and the key in turn, one per use, then switches on the level's end.")

}  // namespace dread::game
