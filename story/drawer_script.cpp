/*
 * Keeps a flag and copies it to an animator parameter at every frame, while the animator does the
 * moving. A use flips the flag and plays the clip at once; the animator sees the change at the
 * next update.
 */
#include "story/drawer_script.hpp"

#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/platform/animation.hpp"
#include "host/platform/audio.hpp"

namespace dread::game {

// Has to run before update, which uses the animator without a test.
void DrawerScript::start() { newAnimator = gameObject().get<Animator>(); }

void DrawerScript::update() { newAnimator->SetBool("isOpen", open); }

void DrawerScript::ChangeDrawerState() {
  open = !open;
  myFx->PlayOneShot(doorSound);
}

DREAD_REGISTER(DrawerScript) {
  r.field(DREAD_NAMED(DrawerScript, newAnimator).help("the drawer's animator, taken from its object before the first frame"))
      .field(DREAD_NAMED(DrawerScript, open).help("whether the drawer is open"))
      .field(DREAD_NAMED(DrawerScript, myFx).help("the audio source that plays the sound"))
      .field(DREAD_NAMED(DrawerScript, doorSound).help("clip played at every opening and closing"))
      .op(DREAD_NAMED(DrawerScript, ChangeDrawerState));
}
DREAD_DESCRIBE(DrawerScript, "An animated drawer: its \"isOpen\" boolean follows ChangeDrawerState, which also plays its sound.")

}  // namespace dread::game
