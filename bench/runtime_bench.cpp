// The runtime's per-frame costs against the plainest code that could do the same.
#include <benchmark/benchmark.h>

#include "bench/allocations.hpp"
#include "host/core/registry.hpp"
#include "host/runtime.hpp"
#include "host/core/scene.hpp"
#include "host/platform/store.hpp"

using namespace dread;

namespace {

// Each benchmark builds its own world, fills the scene and then times only what runs inside the
// state loop, so setup stays out of the figures. The two behaviours are the loads: one counts its
// update calls, the other supplies coroutines that wait for the next frame. Dispatch and tag
// lookup are set beside plain loops over the same kind of objects, while the sequence benchmarks
// let the runtime's frame call resume the waiting coroutines.
class Tick : public Behaviour {
 public:
  void update() override { ++ticks; }
  int ticks = 0;
};

class Sleeper : public Behaviour {
 public:
  Sequence OneFrame() {
    co_await nextFrame();
    ++done;
  }
  // Never finishes, so the number of waiting sequences stays constant from frame to frame; the
  // per-resume division in BM_SequenceResume depends on that.
  Sequence Waits() {
    for (;;) co_await nextFrame();
  }
  int done = 0;
};

}  // namespace

DREAD_REGISTER_AS(Tick, "BenchTick") {}
DREAD_REGISTER_AS(Sleeper, "BenchSleeper") {}

namespace {

struct World {
  Content content;
  Store store{":memory:"};
  // Must stay declared after content and store: members are built in declaration order and
  // destroyed in reverse, and the runtime is constructed from both.
  Runtime rt{content, store};
  Scene* scene = nullptr;
  World() {
    auto s = std::make_unique<Scene>("bench", 0);
    // Taken before the move, which leaves s null; the Scene itself keeps its address.
    scene = s.get();
    rt.startScene(std::move(s));
  }
};

// ---- per-frame dispatch ------------------------------------------------------

// Grows with the behaviours that have a frame hook, and with nothing else.
void BM_FrameDispatch(benchmark::State& state) {
  const auto n = state.range(0);
  World w;
  for (int64_t i = 0; i < n; ++i) w.scene->createObject("o").add<Tick>();
  // One untimed frame, so that work done only on the first frame after the objects are added is
  // not measured.
  w.rt.frame();
  for (auto _ : state) w.rt.frame();
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}
BENCHMARK(BM_FrameDispatch)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity();

// The floor: a loop of virtual calls over the same behaviours.
void BM_BareVirtualLoop(benchmark::State& state) {
  const auto n = state.range(0);
  World w;
  std::vector<Behaviour*> all;
  // The pointers are kept while later objects are added, so this needs components whose addresses
  // do not move.
  for (int64_t i = 0; i < n; ++i) all.push_back(&w.scene->createObject("o").add<Tick>());
  for (auto _ : state) {
    for (Behaviour* b : all) b->update();
    // Makes the compiler treat the tick counts as observed, so the increments cannot be merged
    // across iterations.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}
BENCHMARK(BM_BareVirtualLoop)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity();

// ---- finding tagged objects ----------------------------------------------------

struct Tagged {
  World w;
  std::vector<GameObject*> all;
  TagId tag = internTag("Fuse");
  Tagged() {
    for (int i = 0; i < 100000; ++i) {
      GameObject& o = w.scene->createObject("o");
      // True for i = 0, 10000, up to 90000: ten of the 100,000 objects.
      if (i % 10000 == 0) o.setTag("Fuse");
      all.push_back(&o);
    }
  }
};

void BM_FindTagged10Of100k(benchmark::State& state) {
  Tagged t;
  for (auto _ : state) {
    int n = 0;
    for (GameObject* o : t.w.scene->findWithTag(t.tag)) n += o->activeSelf();
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_FindTagged10Of100k);

void BM_Iterate10ElementVector(benchmark::State& state) {
  Tagged t;
  // Copied before timing starts, so the loop below pays for the iteration but not for the lookup.
  std::vector<GameObject*> ten(t.w.scene->findWithTag(t.tag));
  for (auto _ : state) {
    benchmark::DoNotOptimize(ten.data());
    int n = 0;
    for (GameObject* o : ten) n += o->activeSelf();
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_Iterate10ElementVector);

void BM_FullScanFor10Of100k(benchmark::State& state) {
  Tagged t;
  for (auto _ : state) {
    int n = 0;
    for (GameObject* o : t.all)
      if (o->activeInHierarchy() && o->compareTag(t.tag)) n += o->activeSelf();
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_FullScanFor10Of100k);

// ---- timed sequences ---------------------------------------------------------

// One sequence started and run to its end (one frame later), per sequence.
void BM_SequenceStartToEnd(benchmark::State& state) {
  World w;
  Sleeper& s = w.scene->createObject("s").add<Sleeper>();
  const int batch = 1000;
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) s.startSequence(s.OneFrame());
    w.rt.frame();
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_SequenceStartToEnd);

// Heap allocations per resume of a waiting sequence, in the steady state.
void BM_SequenceResume(benchmark::State& state) {
  World w;
  Sleeper& s = w.scene->createObject("s").add<Sleeper>();
  const int n = 1000;
  for (int i = 0; i < n; ++i) s.startSequence(s.Waits());
  w.rt.frame();
  w.rt.frame();
  // Read after the two warm-up frames, so allocations made while starting the sequences are left
  // out.
  size_t before = bench::allocations();
  size_t frames = 0;
  for (auto _ : state) {
    w.rt.frame();
    ++frames;
  }
  // For example, 500 allocations over 100 frames of 1,000 sequences give 500 / 100,000 = 0.005.
  state.counters["allocs_per_resume"] =
      static_cast<double>(bench::allocations() - before) / static_cast<double>(frames * n);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SequenceResume);

}  // namespace
