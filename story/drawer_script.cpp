/*
 * Passes a boolean on to an Animator, which does the moving.
 */
#include "story/drawer_script.hpp"

#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/platform/animation.hpp"
#include "host/platform/audio.hpp"

namespace dread::game {

// Replaces whatever the scene assigned to newAnimator.
void DrawerScript::start() { newAnimator = gameObject().get<Animator>(); }

// Sent at every frame, so the starting value of open reaches the Animator too, without a call to
// ChangeDrawerState.
void DrawerScript::update() { newAnimator->SetBool("isOpen", open); }

void DrawerScript::ChangeDrawerState() {
  open = !open;
  myFx->PlayOneShot(doorSound);
}

DREAD_REGISTER(DrawerScript) {
  r.field("newAnimator", &DrawerScript::newAnimator)
      .field("open", &DrawerScript::open)
      .field("myFx", &DrawerScript::myFx)
      .field("doorSound", &DrawerScript::doorSound)
      .op("ChangeDrawerState", &DrawerScript::ChangeDrawerState);
}
DREAD_DESCRIBE(DrawerScript, "An animated drawer: its \"isOpen\" boolean follows ChangeDrawerState, which also plays its sound.")

}  // namespace dread::game
