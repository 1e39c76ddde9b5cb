/*
 * Walks from the main camera to the player's controller, one link at a time, and throws a
 * MissingReference that names the link at which the walk stopped.
 */
#include "host/fps/camera_controller.hpp"

#include "host/platform/camera.hpp"
#include "host/fps/player_controller.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"

namespace dread {

PlayerController& playerControllerFromMainCamera() {
  Camera* cam = Camera::main();
  if (!cam) throw MissingReference{"main camera (an enabled Camera on an object tagged \"MainCamera\")"};
  CameraController* cc = cam->gameObject().get<CameraController>();
  if (!cc) throw MissingReference{"CameraController (on the main camera)"};
  // playerObj gets no test here: using the Ref while it is unset raises the error for that link.
  PlayerController* pc = cc->playerObj->get<PlayerController>();
  if (!pc) throw MissingReference{"PlayerController (on the camera controller's playerObj)"};
  return *pc;
}

DREAD_REGISTER(CameraController) {
  r.field(DREAD_NAMED(CameraController, playerObj).help("the player's object, holding its PlayerController").required());
}
DREAD_DESCRIBE(CameraController, "The first-person camera on the player's view; leads back to the player controller.")

}  // namespace dread
