#pragma once
// A radio: each use flips its on/off flag and plays its sound once more; a
// sound still playing is not stopped.
#include "host/core/assets.hpp"
#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"

namespace dread {
class AudioSource;
}

namespace dread::game {

class Radio : public Behaviour {
 public:
  void ChangeRadioState();

  Ref<AudioSource> myFx;
  const AudioClip* radioSound = nullptr;
  bool play = false;
};

}  // namespace dread::game
