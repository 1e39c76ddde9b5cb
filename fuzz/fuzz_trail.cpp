// The map's stored texts: the trail of "|X Z" records and the markers' "0"/"1" text.
#include <cstddef>
#include <cstdint>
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
  (void)ms::restoreMarkers(markers, size % 64);
  return 0;
}
