// Picture files: the header is read first and a picture over the stated size is refused before
// it is decoded; whatever is accepted decodes to exactly width x height pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/platform/texture.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dread::Texture2D t;
  std::string error;
  if (!t.loadPngBytes(std::vector<uint8_t>(data, data + size), error)) return 0;
  if (t.width() > dread::Texture2D::kMaxSide || t.height() > dread::Texture2D::kMaxSide ||
      static_cast<int64_t>(t.width()) * t.height() > dread::Texture2D::kMaxPixels ||
      t.bytes().size() != static_cast<size_t>(t.width()) * static_cast<size_t>(t.height()) * 4)
    std::abort();
  (void)t.GetPixel(t.width() - 1, t.height() - 1);
  return 0;
}
