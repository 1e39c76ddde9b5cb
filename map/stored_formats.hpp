#pragma once
// The two stored map keys, shared by every scene that has a map.
//
// "UncoveredMap": "FullyUncovered", or a trail of records "|X Z" (the player's
// world x and z, in the order walked). Numbers are written with a decimal point
// whatever the device's language, and read whether they were written with a
// point or a comma, so a trail survives a change of language.
//
// "UncoveredElements": one character per map marker, "1" discovered, "0" not.
//
// Plain functions over text, so that loaders can be fuzzed on their own.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dread::game::mapstore {

inline constexpr const char* kMapKey = "UncoveredMap";
inline constexpr const char* kElementsKey = "UncoveredElements";
inline constexpr const char* kFullyUncovered = "FullyUncovered";

struct TrailPoint {
  float x = 0.0f;
  float z = 0.0f;
};

// One number of a record: "12.5", "12,5", "-3", "1E-05", "nan". False when the
// text is not a number as a whole.
bool parseTrailNumber(std::string_view text, float& out);

// The readable records of a trail, in order. The text before the first "|" is
// not a record; a record that does not read as two numbers is skipped (so later
// visits' records are still restored), and so is an empty one.
std::vector<TrailPoint> parseTrail(std::string_view trail);

// Appends "|X Z", each number in its shortest form that reads back to the same float.
void appendTrailRecord(std::string& trail, float x, float z);

// The start-up rule of the markers' text: for each of `count` markers in order,
// while the text is absent or shorter than the list a "0" is appended (so a short
// text fills up instead of being read on this visit); otherwise the marker is
// restored when its character is "1". Returns one flag per marker.
std::vector<bool> restoreMarkers(std::optional<std::string>& text, size_t count);

// Marks marker `k` discovered in the text, padding with "0" if it is short.
void markDiscovered(std::string& text, size_t k);

}  // namespace dread::game::mapstore
