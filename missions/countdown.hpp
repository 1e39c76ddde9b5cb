#pragma once
// What every defend-area countdown does, told once. The area is the trigger
// volume of the behaviour's object; the countdown (LoseTime) takes 1 from
// timeLeft each second of game time. Each frame the label shows the prefix and
// the count, also while its message object is hidden; at 0 the countdown is
// stopped and the outcome object activated, again in every frame.
#include <concepts>
#include <cstdint>
#include <string>

#include "host/core/family.hpp"
#include "host/core/registry.hpp"
#include "host/services.hpp"
#include "host/core/sequence.hpp"
#include "host/platform/ui.hpp"
#include "host/core/names.hpp"

namespace dread::game {

namespace missions {

// Where the player must be for the count to fall.
enum class CountsWhile { PlayerOutside, PlayerInside };

// What a countdown class declares for the helpers.
template <class C>
concept Countdown = std::derived_from<C, dread::Behaviour> && requires(C& c) {
  { c.timeLeft } -> std::same_as<int32_t&>;
  { c.countdownText } -> std::same_as<dread::Ref<dread::Text>&>;
  { c.ObjTrigger } -> std::same_as<dread::Ref<dread::GameObject>&>;
  { c.TextObj } -> std::same_as<dread::Ref<dread::GameObject>&>;
  { c.LoseTime() } -> std::same_as<dread::Sequence>;
};

struct CountdownRow {
  const char* prefix;
  int32_t start;  // the default of timeLeft; the scene may give another
  CountsWhile countsWhile;
};

template <Countdown C>
void countdownFrame(C& self, const CountdownRow& row) {
  // Written into one reused line: a frame whose count is unchanged allocates nothing.
  thread_local std::string line;
  line.assign(row.prefix).append(std::to_string(self.timeLeft));
  self.countdownText->setTextView(line);
  if (self.timeLeft > 0) return;
  self.stopAllSequences();
  self.ObjTrigger->SetActive(true);
}

template <Countdown C>
void startCountdown(C& self) {
  self.TextObj->SetActive(true);
  self.startSequence(self.LoseTime());
}

template <Countdown C>
void playerEnters(C& self, const CountdownRow& row, dread::GameObject& other) {
  if (!other.compareTag(playerTag())) return;
  if (row.countsWhile == CountsWhile::PlayerInside) return startCountdown(self);
  // Back in time: a fresh countdown for the next departure, always the literal 6
  // (the scene's starting value holds only for the first one).
  self.TextObj->SetActive(false);
  self.stopAllSequences();
  self.countdownText->setText("6");
  self.timeLeft = 6;
}

template <Countdown C>
void playerLeaves(C& self, const CountdownRow& row, dread::GameObject& other) {
  if (!other.compareTag(playerTag())) return;
  if (row.countsWhile == CountsWhile::PlayerOutside) return startCountdown(self);
  // Paused: timeLeft keeps its value, the second in progress is dropped.
  self.TextObj->SetActive(false);
  self.stopAllSequences();
}

template <Countdown C>
dread::Sequence loseTime(C& self) {
  for (;;) {
    co_await dread::wait(1.0);
    self.timeLeft -= 1;
  }
}

template <Countdown C>
void describeCountdown(dread::Reflect<C>& r) {
  r.fields(DREAD_NAMED(C, timeLeft).help("whole seconds the countdown starts from"), DREAD_NAMED(C, countdownText).help("the text that shows the seconds left"), DREAD_NAMED(C, ObjTrigger).help("the object switched on when the count reaches zero"),
           DREAD_NAMED(C, TextObj).help("the message shown while the count runs, hidden at zero"));
}

}  // namespace missions

}  // namespace dread::game
