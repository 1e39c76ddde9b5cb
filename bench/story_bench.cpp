// The cost of held use in the story triggers: the player stands in twenty
// overlapping volumes of TextTriggerNew2, each of which, while the button is
// held, stops its wait and starts a new WaitForSec at every physics step.
// Frames with the button held against frames without it; "poolGrowth" counts
// the sequence frames the pool had to take from the system during the timed
// loop (0: none in the steady state), "waiting" the sequences waiting at the end.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/world.hpp"
#include "host/core/scene.hpp"
#include "host/core/sequence.hpp"
#include "host/platform/physics.hpp"
#include "story/text_triggers.hpp"

using namespace dread;
using namespace dread::game;

namespace {

constexpr int kTriggers = 20;

struct Hall : bench::World {
  explicit Hall(bool held) {
    auto s = std::make_unique<Scene>("hall", 0);
    GameObject& text = s->createObject("Text");
    for (int i = 0; i < kTriggers; ++i) {
      GameObject& a = s->createObject("Note" + std::to_string(i));
      a.add<BoxCollider>().isTrigger = true;
      auto& note = a.add<TextTriggerNew2>();
      note.textObject = &text;
      note.waitTime = 2;
    }
    GameObject& player = s->createObject("Player");
    player.setTag("Player");
    player.add<CharacterController>();
    rt.startScene(std::move(s));
    if (held) rt.input().hold("Use");
    for (int i = 0; i < 60; ++i) rt.frame();  // warm the pool
  }
};

void frames(benchmark::State& state, bool held) {
  Hall hall(held);
  const size_t before = sequencePoolStats().systemAllocations;
  for (auto _ : state) hall.rt.frame();
  state.counters["poolGrowth"] = static_cast<double>(sequencePoolStats().systemAllocations - before);
  state.counters["waiting"] = static_cast<double>(hall.rt.waitingSequences());
}

void BM_TwentyTriggersUseReleased(benchmark::State& state) { frames(state, false); }
void BM_TwentyTriggersUseHeld(benchmark::State& state) { frames(state, true); }

}  // namespace

BENCHMARK(BM_TwentyTriggersUseReleased)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_TwentyTriggersUseHeld)->Repetitions(9)->ReportAggregatesOnly(true);
