/*
 * Turns the two stored map texts into values and back, working only on the strings passed in.
 * parseTrail cuts a trail into records and gives the two pieces of each to parseTrailNumber;
 * appendTrailRecord writes the form they read. restoreMarkers turns the marker text into flags and
 * may lengthen it, and markDiscovered sets one character in it.
 */
#include "map/stored_formats.hpp"

#include <array>
#include <charconv>
#include <system_error>

namespace dread::game::mapstore {

bool parseTrailNumber(std::string_view text, float& out) {
  // The stored form has no thousands separators, so one comma is a decimal comma.
  std::array<char, 64> buf{};
  if (text.empty() || text.size() >= buf.size()) return false;
  size_t commas = 0, points = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == ',') ++commas, c = '.';
    else if (c == '.') ++points;
    buf[i] = c;
  }
  if (commas + points > 1) return false;
  const char* first = buf.data();
  const char* last = buf.data() + text.size();
  // std::from_chars takes a leading minus but not a plus.
  if (*first == '+') ++first;  // what the parsers of the platform accept as well
  float v = 0.0f;
  auto [end, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || end != last) return false;
  out = v;
  return true;
}

std::vector<TrailPoint> parseTrail(std::string_view trail) {
  std::vector<TrailPoint> points;
  size_t at = trail.find('|');
  while (at != std::string_view::npos) {
    const size_t next = trail.find('|', at + 1);
    std::string_view record = trail.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1);
    // Moved on before the record is examined, so a skipped one cannot stall the loop.
    at = next;
    // Sub-pieces are split on single blanks: "1  2" has an empty second one.
    const size_t blank = record.find(' ');
    if (blank == std::string_view::npos) continue;
    std::string_view xs = record.substr(0, blank);
    std::string_view rest = record.substr(blank + 1);
    std::string_view zs = rest.substr(0, rest.find(' '));
    TrailPoint p;
    if (parseTrailNumber(xs, p.x) && parseTrailNumber(zs, p.z)) points.push_back(p);
  }
  return points;
}

void appendTrailRecord(std::string& trail, float x, float z) {
  std::array<char, 40> buf{};
  auto put = [&](float v) {
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    trail.append(buf.data(), ec == std::errc() ? end : buf.data());
  };
  trail += '|';
  put(x);
  trail += ' ';
  put(z);
}

std::vector<bool> restoreMarkers(std::optional<std::string>& text, size_t count) {
  std::vector<bool> restored(count, false);
  for (size_t k = 0; k < count; ++k) {
    // With count 3 and text "11", the first pass makes it "110" and leaves its flag false; the
    // next two read "1" and "0".
    if (!text || text->size() < count) {
      if (!text) text.emplace();
      *text += '0';
    } else {
      restored[k] = (*text)[k] == '1';
    }
  }
  return restored;
}

void markDiscovered(std::string& text, size_t k) {
  // Only grows: k = 2 on an empty text gives "000", then "001".
  if (text.size() <= k) text.resize(k + 1, '0');
  text[k] = '1';
}

}  // namespace dread::game::mapstore
