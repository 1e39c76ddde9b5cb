// A playtest file: parsed and checked as `dread check` does (no frames are run).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "playtest/check.hpp"
#include "playtest/scenario.hpp"
#include "fuzz/scratch.hpp"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path file = dread::fuzz::scratchFolder("fuzz-scenario") / "playtest.yaml";
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
  dread::Diagnostics errors, warnings;
  dread::checkScenario(file, errors, &warnings);
  // And as `dread check FILE` reads a file of unknown kind: once, into one tree.
  std::ostringstream out, err;
  (void)dread::checkPath(file, out, err);
  for (const auto& d : errors) (void)d.format();
  return 0;
}
