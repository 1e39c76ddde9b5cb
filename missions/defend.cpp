/*
 * Gives five countdown behaviours their bodies from a single macro, so the classes differ only in
 * the constant row each one passes on. Frame and trigger callbacks hand the object and its row to
 * shared helpers, while LoseTime returns the shared coroutine and takes no row.
 */
#include "missions/defend.hpp"

#include "host/core/registry.hpp"

namespace dread::game {

// The row's name is pasted from the class name: DEFEND_COUNTDOWN(DefendAmmoMission) reads
// missions::kDefendAmmoMission, so a class without a row of exactly that name does not compile.
// Renaming either one means renaming both.
#define DEFEND_COUNTDOWN(Class)                                                                              \
  void Class::update() { missions::countdownFrame(*this, missions::k##Class); }                                        \
  void Class::onTriggerEnter(dread::GameObject& other) { missions::playerEnters(*this, missions::k##Class, other); }   \
  void Class::onTriggerExit(dread::GameObject& other) { missions::playerLeaves(*this, missions::k##Class, other); }    \
  dread::Sequence Class::LoseTime() { return missions::loseTime(*this); }                                    \
  DREAD_REGISTER(Class) { missions::describeCountdown(r); }

DEFEND_COUNTDOWN(DefendAmmoMission)
DREAD_DESCRIBE(DefendAmmoMission, "Defend-area countdown: runs while the player is outside its volume, resets on return, and activates its outcome at zero.")
DEFEND_COUNTDOWN(DefendCiviliansMission)
DREAD_DESCRIBE(DefendCiviliansMission, "Defend-area countdown: runs while the player is outside its volume, resets on return, and activates its outcome at zero.")
DEFEND_COUNTDOWN(DefendFoodMission)
DREAD_DESCRIBE(DefendFoodMission, "Defend-area countdown: runs while the player is outside its volume, resets on return, and activates its outcome at zero.")
DEFEND_COUNTDOWN(DefendTruckMission)
DREAD_DESCRIBE(DefendTruckMission, "Defend-area countdown: runs while the player is outside its volume, resets on return, and activates its outcome at zero.")
DEFEND_COUNTDOWN(DefendTruckTimer)
DREAD_DESCRIBE(DefendTruckTimer, "Truck countdown: runs while the player is inside its volume, pauses outside, and activates its outcome at zero.")

}  // namespace dread::game
