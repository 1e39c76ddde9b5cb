#pragma once
// Number options of the command line. CLI11's ranges let NaN through (every comparison with it
// is false) and take "inf" as a number, so every floating-point option also gets kFinite.
#include <cmath>
#include <cstdlib>
#include <string>

#include <CLI/CLI.hpp>

namespace dread::view {

inline const CLI::Validator kFinite(
    [](std::string& text) -> std::string {
      char* end = nullptr;
      const double v = std::strtod(text.c_str(), &end);
      if (end != text.c_str() && *end == '\0' && !std::isfinite(v))
        return "expects a finite number, got '" + text + "'";
      return {};
    },
    "", "FINITE");

}  // namespace dread::view
