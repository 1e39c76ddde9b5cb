#pragma once
// Clocks on the display. TimeBasedMission counts whole seconds down and, when
// they have run out, hides its message and activates its outcome object.
// SurviveMission shows the time survived in tenths and has no end of its own.
// Both begin when their object first becomes active.
#include <cstdint>
#include <string>

#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"
#include "host/core/sequence.hpp"
#include "host/platform/ui.hpp"

namespace dread::game {

class TimeBasedMission : public dread::Behaviour {
 public:
  void awake() override;
  void update() override;
  dread::Sequence LoseTime();

  int32_t timeLeft = 120;
  dread::Ref<dread::Text> countdownText;
  dread::Ref<dread::GameObject> ObjTrigger;
  dread::Ref<dread::GameObject> TextObj;
};

class SurviveMission : public dread::Behaviour {
 public:
  void awake() override;
  void update() override;

  float timePassed = 0.0f;
  dread::Ref<dread::Text> countdownText;
  dread::Ref<dread::GameObject> ObjTrigger;  // kept for the scenes; nothing here switches it
  dread::Ref<dread::GameObject> TextObj;
};

namespace missions {
// `seconds` with exactly one digit after the decimal separator of the current
// global C++ locale ("9.9" for 9.87 in the default locale). Halves round away
// from zero.
std::string fixedOneDecimal(float seconds);
}  // namespace missions

}  // namespace dread::game
