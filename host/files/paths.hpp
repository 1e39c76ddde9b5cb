#pragma once
// What is at a path of the content or of the command line, asked without exceptions: a link to
// itself, a folder that cannot be read or a name too long comes back as an error naming the
// path, never as a filesystem_error that ends the command.
#include <filesystem>
#include <string>
#include <vector>

#include "host/files/diagnostic.hpp"

namespace dread {

enum class PathKind { Missing, File, Folder, Other, Unreadable };

// Follows links. Unreadable, with `error` ("cannot read PATH: REASON"), when the file system
// refuses to say (a link loop, no permission).
PathKind pathKind(const std::filesystem::path& p, std::string& error);
inline PathKind pathKind(const std::filesystem::path& p) {
  std::string ignored;
  return pathKind(p, ignored);
}

// The regular files in `dir` (and below it, when `recursive`), sorted. An entry or folder that
// cannot be read is left out and reported in `problems` under its own path.
std::vector<std::filesystem::path> listFiles(const std::filesystem::path& dir, bool recursive, Diagnostics& problems);

}  // namespace dread
