/*
 * Declares five behaviours of identical shape, each paired with a constant row that holds what
 * differs between them. A row feeds its class twice: its start value initialises timeLeft, and the
 * whole row goes to the shared helpers on every frame and trigger callback. The members are public
 * because those helpers are free functions that receive the object from outside the class.
 */
#pragma once
// The defend-area countdowns: the behaviour's trigger volume is the area. Four
// count down while the player is outside it and reset on return; DefendTruckTimer
// counts while the player is inside and pauses outside. Each class's prefix,
// start value and direction are in its row below.
#include <cstdint>

#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"
#include "host/core/sequence.hpp"
#include "host/platform/ui.hpp"
#include "missions/countdown.hpp"

namespace dread::game {

namespace missions {
// clang-format off
inline constexpr CountdownRow kDefendAmmoMission{"Get back to the Ammo Supply = ", 6, CountsWhile::PlayerOutside};
// This row repeats the start of 6 and the direction of its neighbours; a change meant for all the
// defend areas has to be made in each row.
inline constexpr CountdownRow kDefendCiviliansMission{"Get back to the Civilians = ", 6, CountsWhile::PlayerOutside};
inline constexpr CountdownRow kDefendFoodMission{"Get back to the Food Supply = ", 6, CountsWhile::PlayerOutside};
inline constexpr CountdownRow kDefendTruckMission{"Get back to the Area = ", 6, CountsWhile::PlayerOutside};
// Runs in the opposite direction to the rows above, so here leaving the volume stops the count
// instead of starting it.
inline constexpr CountdownRow kDefendTruckTimer{"Time Left = ", 120, CountsWhile::PlayerInside};
// clang-format on
}  // namespace missions

class DefendAmmoMission : public dread::Behaviour {
 public:
  void update() override;
  void onTriggerEnter(dread::GameObject& other) override;
  void onTriggerExit(dread::GameObject& other) override;
  // Calling this only builds the Sequence; it has to be handed to startSequence to run, as
  // TimeBasedMission does with its own LoseTime.
  dread::Sequence LoseTime();

  // Taken from the row, so the first count and the row cannot drift apart.
  int32_t timeLeft = missions::kDefendAmmoMission.start;
  dread::Ref<dread::Text> countdownText;
  // Not the area's volume, which belongs to this behaviour's own object. TimeBasedMission,
  // registered through the same describeCountdown, activates its field of this name at zero.
  dread::Ref<dread::GameObject> ObjTrigger;
  dread::Ref<dread::GameObject> TextObj;
};

class DefendCiviliansMission : public dread::Behaviour {
 public:
  void update() override;
  void onTriggerEnter(dread::GameObject& other) override;
  void onTriggerExit(dread::GameObject& other) override;
  dread::Sequence LoseTime();

  int32_t timeLeft = missions::kDefendCiviliansMission.start;
  dread::Ref<dread::Text> countdownText;
  dread::Ref<dread::GameObject> ObjTrigger;
  dread::Ref<dread::GameObject> TextObj;
};

class DefendFoodMission : public dread::Behaviour {
 public:
  void update() override;
  void onTriggerEnter(dread::GameObject& other) override;
  void onTriggerExit(dread::GameObject& other) override;
  dread::Sequence LoseTime();

  int32_t timeLeft = missions::kDefendFoodMission.start;
  dread::Ref<dread::Text> countdownText;
  dread::Ref<dread::GameObject> ObjTrigger;
  dread::Ref<dread::GameObject> TextObj;
};

class DefendTruckMission : public dread::Behaviour {
 public:
  void update() override;
  void onTriggerEnter(dread::GameObject& other) override;
  void onTriggerExit(dread::GameObject& other) override;
  dread::Sequence LoseTime();

  int32_t timeLeft = missions::kDefendTruckMission.start;
  dread::Ref<dread::Text> countdownText;
  dread::Ref<dread::GameObject> ObjTrigger;
  dread::Ref<dread::GameObject> TextObj;
};

class DefendTruckTimer : public dread::Behaviour {
 public:
  void update() override;
  void onTriggerEnter(dread::GameObject& other) override;
  void onTriggerExit(dread::GameObject& other) override;
  // Receives no row, so the coroutine is not told the direction; inside or outside is settled by
  // the callbacks that do pass kDefendTruckTimer.
  dread::Sequence LoseTime();

  int32_t timeLeft = missions::kDefendTruckTimer.start;
  dread::Ref<dread::Text> countdownText;
  dread::Ref<dread::GameObject> ObjTrigger;
  dread::Ref<dread::GameObject> TextObj;
};

}  // namespace dread::game
