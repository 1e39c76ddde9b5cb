/*
 * Tracks which of three carried items have been used on a door and switches on the level's end
 * once all have. PickUpItem spends at most one item per call, then lets checkEnd test the three
 * used flags. The trigger methods stand apart from this: they only show and hide a hint according
 * to what the player carries.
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

// The player's own flags are read but not cleared, so the used flags are what lets the next call
// move on to another item. The order matters only among items carried together: with hammer and
// key in hand, the first call uses the hammer and the second the key, and a battery found later
// still counts.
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

// Reached after every PickUpItem, even one that used nothing; repeating it once the end is on does
// no more than switch it on again.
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
  // Both go off, whichever was shown, because what the player carries may have changed since
  // entering.
  text1->SetActive(false);
  text2->SetActive(false);
}

DREAD_REGISTER(EndDoor) {
  r.field(DREAD_NAMED(EndDoor, player).help("the player, whose item flags are read"))
      .field(DREAD_NAMED(EndDoor, board1).help("first board, taken down when the hammer is used"))
      .field(DREAD_NAMED(EndDoor, board2).help("second board, taken down when the hammer is used"))
      .field(DREAD_NAMED(EndDoor, sphere1).help("first light, lit when the battery is used"))
      .field(DREAD_NAMED(EndDoor, sphere2).help("second light, lit when the battery is used"))
      .field(DREAD_NAMED(EndDoor, lightButtonGreen).help("the look of a powered light"))
      .field(DREAD_NAMED(EndDoor, batteries).help("batteries shown in their holder once used"))
      .field(DREAD_NAMED(EndDoor, keyUse).help("played when the key is used"))
      .field(DREAD_NAMED(EndDoor, EndLevel).help("the level's end object"))
      .field(DREAD_NAMED(EndDoor, text1).help("hint shown to a player who carries none of the items"))
      .field(DREAD_NAMED(EndDoor, text2).help("hint shown to a player who carries at least one item"))
      .state(DREAD_NAMED(EndDoor, hammerUsed).help("the hammer has been used on the door"))
      .state(DREAD_NAMED(EndDoor, batteryUsed).help("the battery has been used on the door"))
      .state(DREAD_NAMED(EndDoor, keyUsed).help("the key has been used on the door"))
      .op(DREAD_NAMED(EndDoor, PickUpItem))
      .op(DREAD_NAMED(EndDoor, checkEnd));
}
DREAD_DESCRIBE(EndDoor, "The exit door that takes the hammer, the battery and the key in turn, one per use, then switches on the level's end.")

}  // namespace dread::game
