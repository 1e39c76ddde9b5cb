#pragma once
// The steps that every pick-up item shares (keys, simple pickups): before the
// first frame the item caches its placement, finds the player and stops
// colliding with the player's body; when it is taken it plays its sound where
// it lies, frees what the weapons left stuck in it and destroys itself.
#include "host/core/assets.hpp"
#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"

namespace dread {

class GameObject;
class PlayerController;

}  // namespace dread

namespace dread::game {

namespace pickup {

// Before the first frame: the item's own placement, the player controller (main
// camera -> camera controller -> player), and no collisions between the item's
// volume and the player's capsule body.
void prepare(Behaviour& item, Ref<GameObject>& placement, Ref<PlayerController>& player);

// After the item's own step: sound at the item, FreePooledObjects, destroy.
void finish(Behaviour& item, const Ref<GameObject>& placement, const AudioClip* pickupSound);

// Impact marks anywhere below the item go back to the shared pool; stuck arrows
// drop into the world as usable objects.
void freePooledObjects(GameObject& item);

}  // namespace pickup
}  // namespace dread::game
