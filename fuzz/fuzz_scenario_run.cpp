// A playtest file, read and then run for at most kMaxFrames frames against the
// test content, or the game's content when only its manifest has the start
// scene. Every event is formatted as `dread run` and `--trace` would write it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "playtest/scenario.hpp"
#include "playtest/snapshots.hpp"
#include "fuzz/scratch.hpp"
#include "host/platform/store.hpp"
#include "host/runtime.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kMaxFrames = 120;

const fs::path& scratch() {
  static const fs::path dir = [] {
    const fs::path& d = dread::fuzz::scratchFolder("fuzz-run");
    fs::create_directories(d / "snapshots");
    dread::setSnapshotFolder(d / "snapshots");
    return d;
  }();
  return dir;
}

// The content folder whose manifest holds the start scene; the manifests are read once.
fs::path contentFor(const std::string& start) {
  static const auto manifests = [] {
    std::vector<std::pair<fs::path, dread::Content>> m;
    for (const char* sub : {"tests/content", "content"}) {
      m.emplace_back(fs::path(DREAD_SOURCE_DIR) / sub, dread::Content{});
      dread::Diagnostics ignored;
      m.back().second.load(m.back().first, ignored);
    }
    return m;
  }();
  for (const auto& [root, content] : manifests)
    if (content.indexOf(start)) return root;
  return manifests.front().first;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path file = scratch() / "playtest.yaml";
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  dread::Scenario sc;
  dread::Diagnostics errors, warnings;
  if (!sc.load(file, errors, warnings)) return 0;
  sc.content = contentFor(sc.start);

  dread::ScenarioWorld world;
  if (!world.open(sc, dread::ScenarioOptions{}, errors)) return 0;
  dread::Runtime& rt = world.runtime();
  std::size_t written = 0;
  rt.timeline.addSink([&](const dread::TimelineEvent& e) {
    written += dread::Timeline::formatLine(e).size() + dread::Timeline::formatJson(e).size();
  });
  dread::ScenarioDriver driver(sc);
  driver.attach(rt);
  struct Detach {
    dread::Runtime& rt;
    dread::ScenarioDriver& driver;
    ~Detach() {
      rt.timeline.clearSinks();
      driver.detach();
    }
  } detach{rt, driver};
  if (!world.start(errors)) return 0;
  for (int frame = 0; frame < kMaxFrames && driver.beforeFrame(rt); ++frame) rt.frame();
  driver.finish(rt);
  (void)driver.result();
  for (const auto& d : errors) (void)d.format();
  return 0;
}
