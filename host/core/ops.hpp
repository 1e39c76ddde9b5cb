#pragma once
// Operations of behaviours callable by name: from scene events, buttons,
// sliders, animation events and scenario steps.
#include <cstdint>
#include <functional>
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
  std::function<void(Behaviour&, const OpArg&)> call;
  bool argNamesScene = false;  // its text argument names a scene of the build manifest
};

}  // namespace dread
