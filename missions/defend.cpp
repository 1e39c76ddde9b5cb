#include "missions/defend.hpp"

#include "host/core/registry.hpp"

namespace dread::game {

#define DEFEND_COUNTDOWN(Class)                                                                              \
  void Class::update() { missions::countdownFrame(*this, missions::k##Class); }                                        \
  void Class::onTriggerEnter(dread::GameObject& other) { missions::playerEnters(*this, missions::k##Class, other); }   \
  void Class::onTriggerExit(dread::GameObject& other) { missions::playerLeaves(*this, missions::k##Class, other); }    \
  dread::Sequence Class::LoseTime() { return missions::loseTime(*this); }                                    \
  DREAD_REGISTER(Class) { missions::describeCountdown(r); }

DEFEND_COUNTDOWN(DefendAmmoMission)
DEFEND_COUNTDOWN(DefendCiviliansMission)
DEFEND_COUNTDOWN(DefendFoodMission)
DEFEND_COUNTDOWN(DefendTruckMission)
DEFEND_COUNTDOWN(DefendTruckTimer)

}  // namespace dread::game
