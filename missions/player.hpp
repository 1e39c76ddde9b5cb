#pragma once
// The player's tag, interned once for the volume handlers of this folder.
#include "host/core/gameobject.hpp"

namespace missions {

inline dread::TagId playerTag() {
  static const dread::TagId t = dread::internTag("Player");
  return t;
}

}  // namespace missions
