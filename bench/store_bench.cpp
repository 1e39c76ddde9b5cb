// Preference store costs per frame: the in-memory writes a frame makes, and the end-of-frame
// commit that puts them on disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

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

// Half ints, half floats, each write a real change from the previous frame's value.
void writeFrame(dread::Store& store, const std::vector<std::string>& names, int32_t frame) {
  for (int i = 0; i < kKeys; i += 2) {
    store.SetInt(names[i], frame + i);
    store.SetFloat(names[i + 1], static_cast<float>(frame) * 0.25f + static_cast<float>(i));
  }
}

// A frame that writes nothing still ends with commit(), which must be close to free.
void BM_StoreFrameNoWrites(benchmark::State& state) {
  dread::Store store(":memory:");
  const auto names = keys();
  writeFrame(store, names, 0);
  store.commit();
  for (auto _ : state) {
    store.commit();
    benchmark::DoNotOptimize(store.dirty());
  }
}
BENCHMARK(BM_StoreFrameNoWrites);

// 1,000 writes to distinct existing keys, starting clean as after the previous frame's commit.
// The commit itself is left out (BM_StoreCommit1000 measures it).
void BM_StoreFrame1000Writes(benchmark::State& state) {
  dread::Store store(":memory:");
  const auto names = keys();
  writeFrame(store, names, 0);
  store.commit();
  int32_t frame = 1;
  for (auto _ : state) {
    writeFrame(store, names, frame++);
    state.PauseTiming();
    store.commit();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_StoreFrame1000Writes);

// The end-of-frame commit of 1,000 changed keys to a store file on disk.
void BM_StoreCommit1000(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / ("dread_store_bench_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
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
