#pragma once
// The known name nearest to a mistyped one, for "unknown ..." messages:
//   unknownName("component type", "Fusemision", known)
//   → "unknown component type 'Fusemision'; did you mean 'FuseMission'?"
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dread {

// Edits (insert, delete, substitute, swap of neighbours) between two names, in
// half edits: a change of letter case alone costs one half, any other edit two.
inline size_t nameCost(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  const size_t n = a.size(), m = b.size();
  std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1));
  for (size_t i = 0; i <= n; ++i) d[i][0] = 2 * i;
  for (size_t j = 0; j <= m; ++j) d[0][j] = 2 * j;
  for (size_t i = 1; i <= n; ++i)
    for (size_t j = 1; j <= m; ++j) {
      size_t sub = a[i - 1] == b[j - 1] ? 0 : lower(a[i - 1]) == lower(b[j - 1]) ? 1 : 2;
      d[i][j] = std::min({d[i - 1][j] + 2, d[i][j - 1] + 2, d[i - 1][j - 1] + sub});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 2);
    }
  return d[n][m];
}
// The same in whole edits, a lone case change counting as one.
inline size_t nameDistance(std::string_view a, std::string_view b) { return (nameCost(a, b) + 1) / 2; }

namespace nearest_detail {
inline std::string lowered(std::string_view s) {
  std::string o(s);
  for (char& c : o) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return o;
}
}  // namespace nearest_detail

// The candidate nearest to `name`, or "" when none is near enough to be a slip
// (about one edit in three letters, at least one edit). A name written short
// ("Door" for "DoorScript") is a slip too: failing a near one, the shortest
// candidate that begins with it, letter case aside, from three letters on.
inline std::string nearestName(std::string_view name, const std::vector<std::string>& candidates) {
  std::string best;
  size_t bestDistance = SIZE_MAX;
  for (const auto& c : candidates) {
    if (c == name) continue;
    size_t dist = nameCost(name, c);
    if (dist < bestDistance) {
      bestDistance = dist;
      best = c;
    }
  }
  const size_t allowed = std::max<size_t>(1, std::max(name.size(), best.size()) / 3);
  if (bestDistance <= 2 * allowed) return best;
  if (name.size() < 3) return {};
  const std::string low = nearest_detail::lowered(name);
  std::string shortest;
  for (const auto& c : candidates)
    if (c.size() > name.size() && nearest_detail::lowered(c).rfind(low, 0) == 0 &&
        (shortest.empty() || c.size() < shortest.size()))
      shortest = c;
  if (!shortest.empty()) return shortest;
  // A name given without its group's prefix ("scream" for "scare_scream").
  for (const auto& c : candidates)
    if (c.size() > name.size() && nearest_detail::lowered(c).find(low) != std::string::npos &&
        (shortest.empty() || c.size() < shortest.size()))
      shortest = c;
  return shortest;
}

// "; did you mean 'X'?", or "" when no candidate is near.
inline std::string didYouMean(std::string_view name, const std::vector<std::string>& candidates) {
  std::string n = nearestName(name, candidates);
  return n.empty() ? std::string() : "; did you mean '" + n + "'?";
}

// "a, b, c", or "none".
inline std::string joinNames(const std::vector<std::string>& names) {
  std::string list;
  for (const auto& k : names) list += (list.empty() ? "" : ", ") + k;
  return list.empty() ? "none" : list;
}

// The one form of every "unknown ..." error: "unknown KIND 'NAME'", the known
// names when `listAs` labels them (" (keys: a, b)"), and the nearest of them.
inline std::string unknownName(std::string_view kind, std::string_view name, const std::vector<std::string>& known,
                               std::string_view listAs = {}) {
  std::string s = "unknown " + std::string(kind) + " '" + std::string(name) + "'";
  if (!listAs.empty()) s += " (" + std::string(listAs) + ": " + joinNames(known) + ")";
  return s + didYouMean(name, known);
}

}  // namespace dread
