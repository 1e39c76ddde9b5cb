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

Sequence CorroutineExamples::Count() {
  co_await wait(1.0);
  Debug::Log("1");
  co_await wait(1.0);
  Debug::Log("2");
  co_await wait(1.0);
  Debug::Log("3");
  startSequence(Count());
}

DREAD_REGISTER(CorroutineExamples) { r.field("startCou", &CorroutineExamples::startCou); }

}  // namespace dread::game
