#pragma once
#include <string>
#include <vector>

namespace dread {

// One error found in a file, with its place.
struct Diagnostic {
  std::string file;
  int line = 0;  // 1-based; 0 when the whole file is meant
  int column = 0;
  std::string message;
  std::string format() const;  // FILE:LINE:COL: error: MESSAGE
};
using Diagnostics = std::vector<Diagnostic>;

}  // namespace dread
