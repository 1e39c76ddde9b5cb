// A content folder's build.yaml and assets.yaml, given as one input: the text
// before a line "--- assets.yaml" is the manifest, the rest the asset list.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/scratch.hpp"
#include "host/files/content.hpp"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path root = [] {
    const fs::path& r = dread::fuzz::scratchFolder("fuzz-content");
    fs::create_directories(r / "scenes");
    fs::create_directories(r / "pictures");
    std::ofstream(r / "scenes/main.yaml") << "objects: []\n";
    return r;
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string marker = "--- assets.yaml\n";
  const size_t split = text.find(marker);
  std::ofstream(root / "build.yaml", std::ios::binary | std::ios::trunc) << text.substr(0, split);
  if (split == std::string::npos) fs::remove(root / "assets.yaml");
  else std::ofstream(root / "assets.yaml", std::ios::binary | std::ios::trunc) << text.substr(split + marker.size());
  dread::Content content;
  dread::Diagnostics diags;
  content.load(root, diags);
  for (const auto& d : diags) (void)d.format();
  return 0;
}
