#pragma once
// The known name nearest to a mistyped one, for "unknown ..." messages:
//   "unknown component type 'Fusemision'" + didYouMean(name, known)
//   → "... (did you mean 'FuseMission'?)"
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

// The candidate nearest to `name`, or "" when none is near enough to be a slip
// (about one edit in three letters, at least one edit).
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
  return bestDistance <= 2 * allowed ? best : std::string();
}

// " (did you mean 'X'?)", or "" when no candidate is near.
inline std::string didYouMean(std::string_view name, const std::vector<std::string>& candidates) {
  std::string n = nearestName(name, candidates);
  return n.empty() ? std::string() : " (did you mean '" + n + "'?)";
}

}  // namespace dread
