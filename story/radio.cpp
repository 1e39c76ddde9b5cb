#include "story/radio.hpp"

#include "host/core/registry.hpp"
#include "host/platform/audio.hpp"

namespace dread::game {

void Radio::ChangeRadioState() {
  play = !play;
  myFx->PlayOneShot(radioSound);
}

DREAD_REGISTER(Radio) {
  r.field("myFx", &Radio::myFx)
      .field("radioSound", &Radio::radioSound)
      .field("play", &Radio::play)
      .op("ChangeRadioState", &Radio::ChangeRadioState);
}

}  // namespace dread::game
