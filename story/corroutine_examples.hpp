#pragma once
// A sample of timed sequences: each press of "Fire" either starts a sequence
// that counts 1, 2, 3 to the debug log in one-second steps (and starts itself
// again), or stops every count that runs. The first press only stops.
#include "host/core/behaviour.hpp"
#include "host/core/sequence.hpp"

namespace dread::game {

class CorroutineExamples : public Behaviour {
 public:
  void update() override;
  Sequence Count();

  bool startCou = false;
};

}  // namespace dread::game
