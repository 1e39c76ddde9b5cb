#pragma once
// An animated drawer: its state machine follows the boolean "isOpen" at every
// frame; ChangeDrawerState, bound in the scene, turns it and plays its sound.
// The use ray does not reach it.
#include "host/core/assets.hpp"
#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"

namespace dread {
class Animator;
class AudioSource;
}  // namespace dread

namespace dread::game {

class DrawerScript : public Behaviour {
 public:
  void start() override;
  void update() override;
  void ChangeDrawerState();

  Ref<Animator> newAnimator{"newAnimator (the Animator on the drawer's own object)"};  // taken before the first frame
  bool open = false;
  Ref<AudioSource> myFx;
  const AudioClip* doorSound = nullptr;
};

}  // namespace dread::game
