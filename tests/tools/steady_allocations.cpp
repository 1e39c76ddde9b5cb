// Counts the heap allocations of every steady frame of the playtests it is given.
//   steady_allocations PLAYTEST...   prints, per playtest, its steady frames and those that allocated
// A frame is steady when nothing happens in it that the timeline would show (no load, activation,
// text, sound or log), nothing is written to the store, its scene has been playing for a few
// frames, and no object or behaviour was made, went, or was switched on or off in it or in the
// frame before (whose switches start behaviours in this one). Only the frame itself is counted:
// the playtest's steps and checks run outside it. Counted are the global allocation functions.
// Coroutine frames come from the sequence pool (host/core/sequence.cpp), which keeps what it took
// from the system: the frames in which it had to take more (and its free lists grew with it) are
// reported beside, not counted, since a pool grows to the most sequences that ever wait at once.
// Exits 1 when a steady frame allocated. Each frame is named by its scene, its frame number and its
// place #N among all the frames played; DREAD_ALLOC_TRAP=N stops the process (SIGTRAP) at the first
// allocation of frame #N, for a debugger's backtrace.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "playtest/scenario.hpp"
#include "host/core/scene.hpp"
#include "host/core/sequence.hpp"
#include "host/platform/store.hpp"
#include "host/runtime.hpp"
#include "tests/support/count_allocations.hpp"

namespace {

using dread::counting::allocations;
using dread::counting::trapping;

// Frames after a scene starts in which its objects still run their first steps.
constexpr int64_t kSettling = 3;

struct Allocating {
  std::string scene;
  int64_t frame = 0;
  int64_t played = 0;  // #N
  size_t count = 0;
};

struct Count {
  int64_t steady = 0;
  int64_t poolGrew = 0;  // steady frames in which the sequence pool took frames from the system
  std::vector<Allocating> allocating;
};

int64_t played = 0;  // frames played by every playtest so far

// Objects and behaviours of the scene, and how many are active and enabled (a walk of the whole
// tree: this is a test, not the game).
struct Parts {
  size_t objects = 0, behaviours = 0, active = 0, enabled = 0;
  bool operator==(const Parts&) const = default;
};
Parts parts(const dread::Scene* s) {
  Parts n;
  if (!s) return n;
  const auto walk = [&](const auto& self, const dread::GameObject& o) -> void {
    ++n.objects;
    n.active += o.activeInHierarchy();
    n.behaviours += o.components().size();
    for (const auto& c : o.components()) n.enabled += c->enabled();
    for (const auto& c : o.children()) self(self, *c);
  };
  for (const auto& root : s->roots()) walk(walk, *root);
  return n;
}



Count play(const std::string& file, int64_t trap) {
  Count c;
  size_t before = 0;
  int64_t events = 0, eventsBefore = 0;
  Parts partsBefore;
  size_t poolBefore = 0;
  bool changedBefore = true;
  const dread::Scene* scene = nullptr;
  int64_t sceneSince = 0;
  bool listening = false;
  dread::ScenarioOptions options;
  options.quiet = true;
  options.beforeFrame = [&](dread::Runtime& rt, std::vector<std::string>&) {
    if (!listening) {
      rt.timeline.addSink([&](const dread::TimelineEvent&) { ++events; });
      rt.store.observeWrites([&](std::string_view, const dread::PrefValue&, bool) { ++events; });
      listening = true;
    }
    if (rt.scene() != scene) {
      scene = rt.scene();
      sceneSince = rt.time.frame;
    }
    eventsBefore = events;
    partsBefore = parts(rt.scene());
    if (++played == trap) trapping = true;
    before = allocations;
    poolBefore = dread::sequencePoolStats().systemAllocations;
  };
  options.afterFrame = [&](dread::Runtime& rt) {
    const size_t made = allocations - before;
    const bool poolGrew = dread::sequencePoolStats().systemAllocations != poolBefore;
    trapping = false;
    const bool changed = !(parts(rt.scene()) == partsBefore);
    const bool steady = rt.scene() == scene && events == eventsBefore && rt.time.frame - sceneSince > kSettling &&
                        !changed && !changedBefore;
    changedBefore = changed;
    if (!steady) return true;
    ++c.steady;
    c.poolGrew += poolGrew;
    if (made && !poolGrew) c.allocating.push_back({rt.scene() ? rt.scene()->name() : "", rt.time.frame, played, made});
    return true;
  };
  std::ostringstream out, err;
  dread::ScenarioResult res = dread::runScenario(file, options, out, err);
  if (res.invalid || res.failed) std::cerr << file << ": the playtest did not pass\n" << out.str() << err.str();
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: steady_allocations PLAYTEST...\n");
    return 2;
  }
  const char* trapAt = std::getenv("DREAD_ALLOC_TRAP");
  const int64_t trap = trapAt ? std::atoll(trapAt) : -1;
  int bad = 0;
  for (int i = 1; i < argc; ++i) {
    Count c = play(argv[i], trap);
    std::printf("%s: %lld steady frames, %zu allocated (the sequence pool grew in %lld)", argv[i],
                static_cast<long long>(c.steady), c.allocating.size(), static_cast<long long>(c.poolGrew));
    for (size_t k = 0; k < c.allocating.size() && k < 8; ++k) {
      const Allocating& a = c.allocating[k];
      std::printf("%s %s frame %lld (#%lld): %zu", k ? "," : ":", a.scene.c_str(), static_cast<long long>(a.frame),
                  static_cast<long long>(a.played), a.count);
    }
    std::printf("\n");
    if (!c.allocating.empty() || c.steady == 0) bad = 1;
  }
  return bad;
}
