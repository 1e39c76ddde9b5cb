#pragma once
// Operations of behaviours callable by name: from scene events, buttons,
// sliders, animation events and scenario steps.
#include <cstddef>
#include <cstdint>
#include <string>

namespace dread {

class Behaviour;
class GameObject;

enum class ArgKind { None, String, Float, Bool, Int, Object };
const char* argKindName(ArgKind k);

struct OpArg {
  std::string s;
  float f = 0.0f;
  bool b = false;
  int32_t i = 0;
  GameObject* object = nullptr;
};

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  // Calls the operation on `b`; a registered one applies the member function kept in `fn`.
  void (*invoke)(const OpInfo& self, Behaviour& b, const OpArg& a) = nullptr;
  bool argNamesScene = false;  // its text argument names a scene of the build manifest
  alignas(std::max_align_t) unsigned char fn[2 * sizeof(void*)] = {};

  void call(Behaviour& b, const OpArg& a) const { invoke(*this, b, a); }
};

}  // namespace dread
