/*
 * Queries the file system through error codes and sorts the answers into kinds. listFiles() passes
 * each entry it walks over to pathKind(), so a link to a regular file is listed like the file.
 */
#include "host/files/paths.hpp"

#include <algorithm>
#include <system_error>

namespace dread {

namespace fs = std::filesystem;

PathKind pathKind(const fs::path& p, std::string& error) {
  std::error_code ec;
  const fs::file_status st = fs::status(p, ec);
  // Tested before ec, which may be set for a missing path too.
  if (st.type() == fs::file_type::not_found) return PathKind::Missing;
  if (ec) {
    error = "cannot read " + p.string() + ": " + ec.message();
    return PathKind::Unreadable;
  }
  if (fs::is_regular_file(st)) return PathKind::File;
  if (fs::is_directory(st)) return PathKind::Folder;
  return PathKind::Other;
}

std::vector<fs::path> listFiles(const fs::path& dir, bool recursive, Diagnostics& problems) {
  std::vector<fs::path> out;
  std::error_code ec;
  const auto take = [&](const fs::directory_entry& e) {
    std::string error;
    const PathKind kind = pathKind(e.path(), error);
    if (kind == PathKind::File) out.push_back(e.path());
    else if (kind == PathKind::Unreadable) problems.push_back({e.path().string(), 0, 0, error});
  };
  if (recursive) {
    fs::recursive_directory_iterator it(dir, ec), end;
    // A failed step ends the walk; the files found so far are kept and the error is reported
    // below.
    for (; !ec && it != end; it.increment(ec)) take(*it);
  } else {
    fs::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) take(*it);
  }
  if (ec) problems.push_back({dir.string(), 0, 0, "cannot read the folder " + dir.string() + ": " + ec.message()});
  // Directory order is unspecified, so sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace dread
