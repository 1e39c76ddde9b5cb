#pragma once
// Readable names for parameterised tests: ctest lists each case by its name and
// by what GoogleTest prints of its parameter, which for a plain struct is raw bytes.
#include <cctype>
#include <string>
#include <string_view>

namespace dread::test {

// "a lower level changes nothing" -> "ALowerLevelChangesNothing"; "A.b" -> "A_b".
inline std::string caseName(std::string_view text) {
  std::string out;
  bool upper = true;
  for (unsigned char c : text) {
    if (std::isalnum(c)) {
      out += upper ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
      upper = false;
    } else if (c == '.' || c == '_') {
      out += '_';
      upper = false;
    } else {
      upper = true;
    }
  }
  return out.empty() ? "Case" : out;
}

}  // namespace dread::test
