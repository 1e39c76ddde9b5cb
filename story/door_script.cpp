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
float yawDegrees(glm::quat q) {
  const glm::vec3 f = q * glm::vec3(0.0f, 0.0f, 1.0f);
  return glm::degrees(std::atan2(f.x, f.z));
}
}  // namespace

void DoorScript::start() {
  yaw = yawDegrees(gameObject().localRotation());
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
  door.setLocalRotation(glm::slerp(door.localRotation(), targetTurn, fraction));
  yaw = yawDegrees(door.localRotation());
}

void DoorScript::ChangeDoorState() {
  if (isLocked && !player->HasKey(doorName)) {
    myFx->PlayOneShot(lockedDoorSound);
    startSequence(TextActive());
    return;
  }
  open = !open;
  myFx->PlayOneShot(doorSound);
  lockedText->SetActive(false);
}

Sequence DoorScript::TextActive() {
  lockedText->SetActive(true);
  co_await wait(textDisplayTime);
  lockedText->SetActive(false);
}

DREAD_REGISTER(DoorScript) {
  r.field(DREAD_NAMED(DoorScript, open))
      .field(DREAD_NAMED(DoorScript, doorOpenAngle))
      .field(DREAD_NAMED(DoorScript, doorCloseAngle))
      .field(DREAD_NAMED(DoorScript, smooth))
      .field(DREAD_NAMED(DoorScript, myFx))
      .field(DREAD_NAMED(DoorScript, doorSound))
      .field(DREAD_NAMED(DoorScript, lockedDoorSound))
      .field(DREAD_NAMED(DoorScript, isLocked))
      .field(DREAD_NAMED(DoorScript, doorName))
      .field(DREAD_NAMED(DoorScript, lockedText))
      .field(DREAD_NAMED(DoorScript, textDisplayTime))
      .state(DREAD_NAMED(DoorScript, player))
      .state(DREAD_NAMED(DoorScript, yaw))
      .op(DREAD_NAMED(DoorScript, ChangeDoorState));
}
DREAD_DESCRIBE(DoorScript, "A door that swings open when used; a locked one opens only for a key ring holding doorName, else shows lockedText.")

}  // namespace dread::game
