/*
 * Flips the play flag and plays the clip on each use. The sound does not depend on the flag: from
 * false, two uses give true, then false, with the clip heard both times.
 */
#include "story/radio.hpp"

#include "host/core/registry.hpp"
#include "host/platform/audio.hpp"

namespace dread::game {

void Radio::ChangeRadioState() {
  play = !play;
  myFx->PlayOneShot(radioSound);
}

DREAD_REGISTER(Radio) {
  r.field(DREAD_NAMED(Radio, myFx).help("the audio source that plays the sound"))
      .field(DREAD_NAMED(Radio, radioSound).help("clip played on every use"))
      .field(DREAD_NAMED(Radio, play).help("whether the radio is on"))
      .op(DREAD_NAMED(Radio, ChangeRadioState));
}
DREAD_DESCRIBE(Radio, "A radio: each use flips it on or off and plays its sound.")

}  // namespace dread::game
