#pragma once
// The GLSL programs of content/shaders, built into the view.
#include <string_view>

namespace dread::view {
// The source of content/shaders/NAME, or empty.
std::string_view shaderSource(std::string_view name);
}  // namespace dread::view
