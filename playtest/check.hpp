#pragma once
// `dread check`: everything that can be known about content and playtests without
// running them.
#include <filesystem>
#include <iosfwd>
#include <vector>

#include "host/files/diagnostic.hpp"

namespace dread {

// A playtest against its content: its steps, its start scene against the build
// manifest, and its object paths against every scene it can be in at each step:
// the one an `expect: {scene}` (or the start) makes certain, else those and every
// scene their fields and listeners name (level ends, exits, buttons), onwards.
void checkPlaytest(const std::filesystem::path& file, Diagnostics& errors, Diagnostics& warnings);

// Checks a content folder, a scene file or a playtest, printing errors and warnings
// to `err` and the closing line to `out`. 0 when all is well, 2 for errors.
int checkPath(const std::filesystem::path& target, std::ostream& out, std::ostream& err);

// How diagnostics are printed: FILE:LINE:COL lines on stderr, or one JSON object a
// line on stdout ({"file", "line", "column", "severity", "message"}).
enum class CheckFormat { Text, Json };
// Several paths in one check: every diagnostic, then one closing line. A path that
// does not exist is an error of its own; the others are still checked.
int checkPaths(const std::vector<std::filesystem::path>& targets, CheckFormat format, std::ostream& out,
               std::ostream& err);

}  // namespace dread
