#pragma once
// Jumpscares: a frightening view or picture with a sound for a moment, then the
// player's own view back. JumpScare only shows an object and plays a sound; the
// other three take the view away (scare on: the scare camera and picture come
// on, the player's object goes off) and give it back (scare off). Their waits
// are in jumpscares.cpp, one row per class.
#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"
#include "host/core/sequence.hpp"

namespace dread {
class AudioSource;
}

namespace dread::game {

class JumpScare : public Behaviour {
 public:
  void onTriggerEnter(GameObject& other) override;
  Sequence JumpScare_CR();

  Ref<GameObject> jumpScareOBJ;
  Ref<AudioSource> audioSource;
};

class JumpscareTrigger : public Behaviour {
 public:
  void onTriggerEnter(GameObject& other) override;
  void onDestroy() override;
  Sequence EndJump();

  Ref<AudioSource> JS_Sound;
  Ref<GameObject> JS_Player, JS_Cam, JS_Image;
  float firstTime = 0.0f;
  float secondTime = 0.0f;
  int viewHeld = 0;  // runs between their scare on and off
};

class JumpscareNew : public Behaviour {
 public:
  void start() override;
  Sequence EndJump();

  Ref<AudioSource> JS_Sound;
  Ref<GameObject> JS_Player, JS_Cam, JS_Image;
  float firstTime = 0.0f;
  float secondTime = 0.0f;
};

class JumpscareMM : public Behaviour {
 public:
  void start() override;
  Sequence EndJump();

  Ref<AudioSource> JS_Sound;
  Ref<GameObject> JS_Player, JS_Cam, JS_Image;
  float firstIn = 0.0f, firstOut = 0.0f;
  float secondIn = 0.0f, secondOut = 0.0f;
  float thirdIn = 0.0f, thirdOut = 0.0f;
};

}  // namespace dread::game
