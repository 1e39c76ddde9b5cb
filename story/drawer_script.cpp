#include "story/drawer_script.hpp"

#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/platform/animation.hpp"
#include "host/platform/audio.hpp"

namespace dread::game {

void DrawerScript::start() { newAnimator = gameObject().get<Animator>(); }

void DrawerScript::update() { newAnimator->SetBool("isOpen", open); }

void DrawerScript::ChangeDrawerState() {
  open = !open;
  myFx->PlayOneShot(doorSound);
}

DREAD_REGISTER(DrawerScript) {
  r.field(DREAD_NAMED(DrawerScript, newAnimator))
      .field(DREAD_NAMED(DrawerScript, open))
      .field(DREAD_NAMED(DrawerScript, myFx))
      .field(DREAD_NAMED(DrawerScript, doorSound))
      .op(DREAD_NAMED(DrawerScript, ChangeDrawerState));
}
DREAD_DESCRIBE(DrawerScript, "An animated drawer: its \"isOpen\" boolean follows ChangeDrawerState, which also plays its sound.")

}  // namespace dread::game
