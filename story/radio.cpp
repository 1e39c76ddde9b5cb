#include "story/radio.hpp"

#include "host/core/registry.hpp"
#include "host/platform/audio.hpp"

namespace dread::game {

void Radio::ChangeRadioState() {
  play = !play;
  myFx->PlayOneShot(radioSound);
}

DREAD_REGISTER(Radio) {
  r.field(DREAD_NAMED(Radio, myFx))
      .field(DREAD_NAMED(Radio, radioSound))
      .field(DREAD_NAMED(Radio, play))
      .op(DREAD_NAMED(Radio, ChangeRadioState));
}
DREAD_DESCRIBE(Radio, "A radio: each use flips it on or off and plays its sound.")

}  // namespace dread::game
