#include "story/corroutine_examples.hpp"

#include "host/core/names.hpp"
#include "host/core/registry.hpp"
#include "host/services.hpp"

namespace dread::game {

void CorroutineExamples::update() {
  if (!Controls::GetButtonDown(names::kFire)) return;
  if (startCou)
    startSequence(Count());
  else
    stopAllSequences();
  startCou = !startCou;
}

// Each pass starts the next as a sequence of its own, which returns at its first wait: clang's
// check for endless recursion does not know coroutines.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winfinite-recursion"
#endif
Sequence CorroutineExamples::Count() {
  co_await wait(1.0);
  Debug::Log("1");
  co_await wait(1.0);
  Debug::Log("2");
  co_await wait(1.0);
  Debug::Log("3");
  startSequence(Count());
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

DREAD_REGISTER(CorroutineExamples) { r.field(DREAD_NAMED(CorroutineExamples, startCou).help("whether the next Fire starts a count (else it stops the running counts); flips at each Fire")); }
DREAD_DESCRIBE(CorroutineExamples, "A sample of timed sequences: Fire starts a count to the log in one-second steps, or stops the running counts.")

}  // namespace dread::game
