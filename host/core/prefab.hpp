#pragma once
#include "host/core/handle.hpp"

namespace dread {

class GameObject;

// A template (or a scene object) to make copies of: a template name of the
// scene, else an object path.
struct Prefab {
  Ref<GameObject> root;
  explicit operator bool() const { return root.object() != nullptr; }
};

}  // namespace dread
