// A scene file: parsed, checked and built against the game's own assets.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/files/content.hpp"
#include "host/files/scenefile.hpp"

namespace {
// Loaded on the first input and shared by the later ones, since reading the content folder each
// time would slow every run. Its own load problems are dropped and do not mix with the scene's
// diagnostics.
const dread::Content& gameContent() {
  static dread::Content c = [] {
    dread::Content content;
    dread::Diagnostics ignored;
    content.load(DREAD_SOURCE_DIR "/content", ignored);
    return content;
  }();
  return c;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dread::Diagnostics diags;
  auto scene = dread::loadSceneText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.yaml", "fuzz", 0,
                                    gameContent(), diags);
  for (const auto& d : diags) (void)d.format();
  return 0;
}
