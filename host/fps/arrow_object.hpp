#pragma once
// A bow's arrow. While it sticks in something it is a kinematic body with a
// trigger box, parented to what it hit; freed, it drops as a solid body that the
// player can pick up again with the use action.
#include "host/core/behaviour.hpp"

namespace dread {

class GameObject;

class ArrowObject : public Behaviour {
 public:
  // Drops a stuck arrow into the world: top level, non-kinematic, solid, tagged
  // "Usable", falling. Needs the arrow's Rigidbody and BoxCollider.
  void Release();
  // Frees every arrow anywhere below `root` (inactive ones included).
  static void ReleaseAllIn(GameObject& root);
  // The use action on a freed arrow: the player takes it back.
  void PickUpItem(GameObject* user);

  bool falling = false;
};

}  // namespace dread
