#pragma once
// `dread check`: everything that can be known about content and playtests without
// running them.
#include <filesystem>
#include <iosfwd>

#include "host/files/diagnostic.hpp"

namespace dread {

// A playtest against its content: its steps, its start scene against the build
// manifest, and its object paths against the scene it is in at each step, where
// that can be known (the start scene, and scenes an `expect: {scene}` names).
void checkPlaytest(const std::filesystem::path& file, Diagnostics& errors, Diagnostics& warnings);

// Checks a content folder, a scene file or a playtest, printing errors and warnings
// to `err` and the closing line to `out`. 0 when all is well, 2 for errors.
int checkPath(const std::filesystem::path& target, std::ostream& out, std::ostream& err);

}  // namespace dread
