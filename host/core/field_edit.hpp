#pragma once
// Live edits of a component's fields, as an inspector makes them.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include <glm/glm.hpp>

namespace dread {

class Behaviour;

// A value for a field, as an inspector gives it: read by the field's codec just as
// the same value in a scene file would be, so enumerations take their names,
// references and templates take paths (resolved in the live scene, "." for the
// component's own object), assets their names, rotations Euler degrees and
// colours three or four channels.
using FieldValue = std::variant<bool, int32_t, float, std::string, glm::vec2, glm::vec3, glm::vec4>;

// Sets a field of a live component. False (with the reason in `error`) for a
// field the type does not have, one kept by the behaviour itself, or a value its
// codec refuses; the field then keeps its value.
bool setField(Behaviour& b, std::string_view field, const FieldValue& value, std::string* error = nullptr);

}  // namespace dread
