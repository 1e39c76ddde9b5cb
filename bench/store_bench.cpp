// Preference store costs per frame: the in-memory writes a frame makes, and the end-of-frame
// commit that puts them on disk.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "host/platform/store.hpp"

namespace {

constexpr int kKeys = 1000;

std::vector<std::string> keys() {
  std::vector<std::string> out;
  for (int i = 0; i < kKeys; ++i) out.push_back("settings.key" + std::to_string(i));
  return out;
}

// Half ints, half floats, each write a real change from the previous frame's value. The keys are
// names or interned PrefKeys.
template <class Key>
void writeFrame(dread::Store& store, const std::vector<Key>& names, int32_t frame) {
  for (int i = 0; i < kKeys; i += 2) {
    store.SetInt(names[i], frame + i);
    store.SetFloat(names[i + 1], static_cast<float>(frame) * 0.25f + static_cast<float>(i));
  }
}

// A frame that writes nothing still ends with a hand-off, which must be close to free.
void BM_StoreFrameNoWrites(benchmark::State& state) {
  dread::Store store(":memory:");
  const auto names = keys();
  writeFrame(store, names, 0);
  store.commit();
  for (auto _ : state) {
    store.handOff();
    benchmark::DoNotOptimize(store.dirty());
  }
}
BENCHMARK(BM_StoreFrameNoWrites);

// 1,000 writes to distinct existing keys, starting clean as after the previous frame's commit.
// The commit itself is left out (BM_StoreCommit1000 measures it).
// Each frame is timed on its own too: median_us and p99_us (a frame's goal is on the p99).
template <class Key>
void frames1000(benchmark::State& state, const std::vector<Key>& names) {
  dread::Store store(":memory:");
  writeFrame(store, names, 0);
  store.commit();
  int32_t frame = 1;
  std::vector<double> us;
  us.reserve(1 << 20);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    writeFrame(store, names, frame++);
    const auto t1 = std::chrono::steady_clock::now();
    state.PauseTiming();
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    store.commit();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
  std::sort(us.begin(), us.end());
  if (!us.empty()) {
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  }
}
void BM_StoreFrame1000Writes(benchmark::State& state) { frames1000(state, keys()); }
BENCHMARK(BM_StoreFrame1000Writes);

// The same frame through keys interned once, as a call site that keeps a PrefKey writes.
void BM_StoreFrame1000WritesByHandle(benchmark::State& state) {
  std::vector<dread::PrefKey> handles;
  for (const auto& n : keys()) handles.emplace_back(n);
  frames1000(state, handles);
}
BENCHMARK(BM_StoreFrame1000WritesByHandle);

// 1,000 string writes of 40 characters (past the inline capacity of a std::string): the slot's
// previous string storage is reused, so a frame allocates nothing.
void BM_StoreFrame1000StringWrites(benchmark::State& state) {
  dread::Store store(":memory:");
  const auto names = keys();
  std::string text(40, 'a');
  for (const auto& n : names) store.SetString(n, text);
  store.commit();
  char c = 'b';
  for (auto _ : state) {
    text[0] = c;
    c = c == 'z' ? 'b' : static_cast<char>(c + 1);
    for (const auto& n : names) store.SetString(n, text);
    state.PauseTiming();
    store.commit();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_StoreFrame1000StringWrites);

std::filesystem::path benchDir(const char* name) {
  const auto dir = std::filesystem::temp_directory_path() /
                   (std::string("dread_store_bench_") + name + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  return dir;
}

// What the frame thread pays at the end of a frame that changed `keys` values of a store on disk:
// the hand-off to the writer thread. A mean hides hitches, so every hand-off is timed on its own
// and the median, p99 and max are reported (microseconds). A hand-off over 100 us is counted as
// slow, and of those the ones during which the thread was preempted (the machine is busy), blocked
// (it waited for something) or took a page fault, so a max can be told apart from the store's own
// cost.
void handOffFrames(benchmark::State& state, int keysPerFrame) {
  const auto usage = [] {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u;
  };
  double slow = 0, slowPreempted = 0, slowBlocked = 0, slowFaulted = 0;
  const auto dir = benchDir("handoff");
  {
    dread::Store store((dir / "prefs.db").string());
    const auto names = keys();
    writeFrame(store, names, 0);
    store.commit();
    std::vector<double> us;
    us.reserve(16384);
    int32_t frame = 1;
    for (auto _ : state) {
      state.PauseTiming();
      for (int i = 0; i < keysPerFrame; ++i) store.SetInt(names[static_cast<size_t>(i)], frame + i);
      ++frame;
      const rusage before = usage();
      state.ResumeTiming();
      const auto t0 = std::chrono::steady_clock::now();
      store.handOff();
      const auto t1 = std::chrono::steady_clock::now();
      state.PauseTiming();
      const rusage after = usage();
      state.ResumeTiming();
      const double took = std::chrono::duration<double, std::micro>(t1 - t0).count();
      us.push_back(took);
      if (took > 100) {
        ++slow;
        if (after.ru_nivcsw > before.ru_nivcsw) ++slowPreempted;
        if (after.ru_nvcsw > before.ru_nvcsw) ++slowBlocked;
        if (after.ru_minflt + after.ru_majflt > before.ru_minflt + before.ru_majflt) ++slowFaulted;
      }
    }
    store.commit();
    if (store.dirty()) state.SkipWithError("commit failed");
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
      state.counters["median_us"] = us[us.size() / 2];
      state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
      state.counters["max_us"] = us.back();
      state.counters["over100us"] = slow;
      state.counters["over100us_preempted"] = slowPreempted;
      state.counters["over100us_blocked"] = slowBlocked;
      state.counters["over100us_faulted"] = slowFaulted;
    }
  }
  std::filesystem::remove_all(dir);
}
void BM_StoreHandOff1000(benchmark::State& state) { handOffFrames(state, kKeys); }
BENCHMARK(BM_StoreHandOff1000)->Iterations(10000)->Unit(benchmark::kMicrosecond);
void BM_StoreHandOff1(benchmark::State& state) { handOffFrames(state, 1); }
BENCHMARK(BM_StoreHandOff1)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// The whole commit of 1,000 changed keys to a store file on disk, waited for (what a scene change
// or quit pays; the writer thread does this work during play).
void BM_StoreCommit1000(benchmark::State& state) {
  const auto dir = benchDir("commit");
  {
    dread::Store store((dir / "prefs.db").string());
    const auto names = keys();
    writeFrame(store, names, 0);
    store.commit();
    int32_t frame = 1;
    for (auto _ : state) {
      state.PauseTiming();
      writeFrame(store, names, frame++);
      state.ResumeTiming();
      store.commit();
    }
    if (store.dirty()) state.SkipWithError("commit failed");
    state.SetItemsProcessed(state.iterations() * kKeys);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreCommit1000)->Unit(benchmark::kMicrosecond);

}  // namespace
