#include "missions/timed.hpp"

#include <cmath>
#include <cstdio>
#include <locale>

#include "host/core/registry.hpp"
#include "missions/countdown.hpp"
#include "host/services.hpp"

namespace dread::game {

void TimeBasedMission::awake() {
  TextObj->SetActive(true);
  startSequence(LoseTime());
}

// The defend countdowns' second-by-second count; its end differs (update).
dread::Sequence TimeBasedMission::LoseTime() { return missions::loseTime(*this); }

void TimeBasedMission::update() {
  // Written into one reused line: a frame whose count is unchanged allocates nothing.
  thread_local std::string line;
  line.assign("Time Left = ").append(std::to_string(timeLeft));
  countdownText->setTextView(line);
  if (timeLeft > 0) return;
  stopAllSequences();
  TextObj->SetActive(false);
  ObjTrigger->SetActive(true);
}

void SurviveMission::awake() { TextObj->SetActive(true); }

void SurviveMission::update() {
  // Written before this frame's time is added: the time as it stood after the last frame.
  thread_local std::string line;  // reused, as above
  line.assign("Survived = ").append(missions::fixedOneDecimal(timePassed));
  countdownText->setTextView(line);
  timePassed += dread::Time::deltaTime();
}

namespace missions {

std::string fixedOneDecimal(float seconds) {
  const double v = static_cast<double>(seconds);
  if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
  // Tenths from the exact value, rounding a tie away from zero; printf's own
  // rounding would take exact ties (0.25) to even.
  const double tenths = std::round(v * 10.0);
  const bool negative = std::signbit(v) && tenths != 0.0;
  const double whole = std::fabs(tenths);
  char digits[400];
  std::snprintf(digits, sizeof digits, "%.0f", whole);
  std::string s(digits);
  if (s.size() < 2) s.insert(0, 2 - s.size(), '0');
  const char point = std::use_facet<std::numpunct<char>>(std::locale()).decimal_point();
  return (negative ? "-" : "") + s.substr(0, s.size() - 1) + point + s.back();
}

}  // namespace missions

DREAD_REGISTER(TimeBasedMission) { missions::describeCountdown(r); }
DREAD_DESCRIBE(TimeBasedMission, "A countdown in whole seconds; at zero it hides its message and activates its outcome object.")

DREAD_REGISTER(SurviveMission) {
  r.fields(DREAD_NAMED(Self, timePassed).help("time survived so far; the scene may give a starting value (seconds)"), DREAD_NAMED(Self, countdownText).help("the text that shows the survival message"), DREAD_NAMED(Self, ObjTrigger).help("present in the data, not used by the behaviour"),
           DREAD_NAMED(Self, TextObj).help("the message shown when the behaviour is created"));
}
DREAD_DESCRIBE(SurviveMission, "A survival clock: shows the time survived in tenths of a second, with no end of its own.")

}  // namespace dread::game
