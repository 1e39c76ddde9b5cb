// The map's stored texts: the trail of "|X Z" records and the markers' "0"/"1" text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "map/stored_formats.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  namespace ms = dread::game::mapstore;
  std::string again;
  for (const auto& p : ms::parseTrail(text)) ms::appendTrailRecord(again, p.x, p.z);
  float f = 0.0f;
  (void)ms::parseTrailNumber(text, f);
  std::optional<std::string> markers{std::string(text)};
  const size_t count = size % 64;
  (void)ms::restoreMarkers(markers, count);
  // A marker found on this visit reads back as found on the next.
  if (count > 0) {
    const size_t k = static_cast<size_t>(data[0]) % count;
    ms::markDiscovered(*markers, k);
    if (!ms::restoreMarkers(markers, count)[k]) std::abort();
  }
  return 0;
}
