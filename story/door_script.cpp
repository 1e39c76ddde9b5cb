/*
 * Eases an object's local rotation towards one of two angles, chosen by a flag that is flipped
 * when the door is used. A use only changes the flag and plays a sound; the turning happens in the
 * frame updates that follow, so a door used in mid-swing simply turns back from where it is. A
 * locked door asks the player controller for its key first, and a refusal leaves the flag alone
 * and shows a message for a while.
 */
#include "story/door_script.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "host/platform/audio.hpp"
#include "host/fps/camera_controller.hpp"
#include "host/fps/player_controller.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/services.hpp"

namespace dread::game {

namespace {
// Turns +z by q and measures where it points in the ground plane, from -180 to 180: facing +x
// gives 90, and a turn of 200 reads as -160.
float yawDegrees(glm::quat q) {
  const glm::vec3 f = q * glm::vec3(0.0f, 0.0f, 1.0f);
  return glm::degrees(std::atan2(f.x, f.z));
}
}  // namespace

void DoorScript::start() {
  yaw = yawDegrees(gameObject().localRotation());
  // Has to be set before the first use of a locked door, which asks it for the key.
  player = &playerControllerFromMainCamera();
}

void DoorScript::update() {
  const float target = open ? doorOpenAngle : doorCloseAngle;
  // Only a turn about the up axis: a tilt in the scene is eased away.
  const glm::quat targetTurn = glm::angleAxis(glm::radians(target), glm::vec3(0.0f, 1.0f, 0.0f));
  // The same share of what is left at every frame, so the swing slows as it arrives.
  const float fraction = std::clamp(smooth * Time::deltaTime(), 0.0f, 1.0f);
  if (fraction <= 0.0f) return;  // paused: not even a rounding step
  GameObject& door = gameObject();
  // With smooth 2 and a frame of 0.02 s the share is 0.04: of 90 degrees left the door turns 3.6,
  // then 3.456 of the remaining 86.4. The clamp above makes a very long frame land on the target
  // and not beyond it.
  door.setLocalRotation(glm::slerp(door.localRotation(), targetTurn, fraction));
  yaw = yawDegrees(door.localRotation());
}

// The lock is tested at every use, closing included, and a key does not clear isLocked. The player
// is asked only when the door is locked.
void DoorScript::ChangeDoorState() {
  if (isLocked && !player->HasKey(doorName)) {
    myFx->PlayOneShot(lockedDoorSound);
    startSequence(TextActive());
    return;
  }
  open = !open;
  // open has already been flipped here, so !open means that the door is now closing.
  myFx->PlayOneShot(!open && closeSound ? closeSound : doorSound);
  lockedText->SetActive(false);
}

Sequence DoorScript::TextActive() {
  lockedText->SetActive(true);
  // Only this sequence waits; ChangeDoorState has gone on and returned by then.
  co_await wait(textDisplayTime);
  lockedText->SetActive(false);
}

DREAD_REGISTER(DoorScript) {
  r.field(DREAD_NAMED(DoorScript, open).help("whether the door is open (it turns towards doorOpenAngle) or closed"))
      .field(DREAD_NAMED(DoorScript, doorOpenAngle).help("turn of the open door about the up axis, in degrees, relative to its parent (positive turns +z towards +x, clockwise seen from above: a panel reaching along +x from its hinge swings towards -z with a positive angle and towards +z with a negative one)"))
      .field(DREAD_NAMED(DoorScript, doorCloseAngle).help("turn of the closed door about the up axis, in degrees, relative to its parent"))
      .field(DREAD_NAMED(DoorScript, smooth).help("how fast the door turns towards its target: the fraction of the way per second (1/s)"))
      .field(DREAD_NAMED(DoorScript, myFx).help("the audio source that plays the door's sounds").required("the door is used (it plays a sound at every use)"))
      .field(DREAD_NAMED(DoorScript, doorSound).help("clip played once at every opening, and at every closing without closeSound"))
      .field(DREAD_NAMED(DoorScript, closeSound).help("played as the door shuts; without it doorSound plays both ways"))
      .field(DREAD_NAMED(DoorScript, lockedDoorSound).help("clip played when a locked door refuses to open"))
      .field(DREAD_NAMED(DoorScript, isLocked).help("whether the door opens only for a key ring holding doorName"))
      .field(DREAD_NAMED(DoorScript, doorName).help("the key name that opens a locked door (KeyPickup.itemName)"))
      .field(DREAD_NAMED(DoorScript, lockedText).help("the text object shown when the door refuses to open").required("isLocked is true"))
      .field(DREAD_NAMED(DoorScript, textDisplayTime).help("seconds the lockedText stays shown"))
      .state(DREAD_NAMED(DoorScript, player).help("the player controller, found through the main camera before the first frame"))
      .state(DREAD_NAMED(DoorScript, yaw).help("the door's current turn about the up axis, in degrees"))
      .op(DREAD_NAMED(DoorScript, ChangeDoorState))
      .needsTagged("MainCamera", "CameraController");
}
DREAD_DESCRIBE(DoorScript, "A door that swings open when used; a locked one opens only for a key ring holding doorName, else shows lockedText.")

}  // namespace dread::game
