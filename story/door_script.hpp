#pragma once
// A door that swings about its up axis when used. A locked door opens only for
// a player whose key ring holds doorName; otherwise it plays the locked sound
// and shows lockedText for textDisplayTime seconds.
#include <string>

#include "host/core/assets.hpp"
#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"
#include "host/core/sequence.hpp"

namespace dread {

class AudioSource;
class GameObject;
class PlayerController;

}  // namespace dread

namespace dread::game {

class DoorScript : public Behaviour {
 public:
  void start() override;
  void update() override;
  void ChangeDoorState();
  Sequence TextActive();

  bool open = false;
  float doorOpenAngle = 90.0f;
  float doorCloseAngle = 0.0f;
  float smooth = 2.0f;
  Ref<AudioSource> myFx;
  const AudioClip* doorSound = nullptr;
  const AudioClip* lockedDoorSound = nullptr;
  const AudioClip* closeSound = nullptr;  // the shutting; doorSound when unset
  bool isLocked = false;
  std::string doorName;
  Ref<GameObject> lockedText;
  float textDisplayTime = 0.0f;
  Ref<PlayerController> player{"player"};  // found before the first frame

  float yaw = 0.0f;  // the door's current turn about the up axis, degrees, for checks
};

}  // namespace dread::game
