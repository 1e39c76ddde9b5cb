#pragma once
// A bow's arrow. While it sticks in something it is a kinematic body with a
// trigger box, parented to what it hit; freed, it drops as a solid body that the
// player can pick up again with the use action.
#include <glm/glm.hpp>

#include "host/core/behaviour.hpp"

namespace dread {

class GameObject;

class ArrowObject : public Behaviour {
 public:
  // Drops a stuck arrow into the world: top level, non-kinematic, solid, tagged
  // "Usable", falling. Needs the arrow's Rigidbody and BoxCollider.
  void Release();
  // An arrow of the player's that strikes `struck`: the hit is the player's
  // (credited to `shooter`, with no hit body and no body force; a hit zone passes
  // it on as it does any hit), and the arrow sticks where it struck: parented to
  // `struck`, a kinematic body with a trigger box.
  void Strike(GameObject& struck, glm::vec3 origin, glm::vec3 direction, float damage, GameObject* shooter);
  // Frees every arrow anywhere below `root` (inactive ones included).
  static void ReleaseAllIn(GameObject& root);
  // The use action on a freed arrow: the player takes it back.
  void PickUpItem(GameObject* user);

  bool falling = false;
};

}  // namespace dread
