#pragma once
// The framework's camera controller on the main camera. The level reaches the
// player through it: main camera -> its CameraController -> the player's object
// -> that object's PlayerController.
#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"

namespace dread {

class GameObject;
class PlayerController;

class CameraController : public Behaviour {
 public:
  Ref<GameObject> playerObj;  // the player's object
};

// The player controller reached from the main camera. Throws MissingReference
// naming the missing link (no main camera, no camera controller on it, no
// player object, no player controller on that object).
PlayerController& playerControllerFromMainCamera();

}  // namespace dread
