#pragma once
// What every pick-up item shares (keys, simple pickups). Before the first frame
// the item caches its placement, finds the player and stops colliding with the
// player's body. Used by the player (the use action calls PickUpItem), it does
// its own step (taken), plays its sound where it lies, frees what the weapons
// left stuck in it and destroys itself; a fault in its own step stops the rest.
#include "host/core/assets.hpp"
#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"
#include "host/core/member.hpp"

namespace dread {

class GameObject;
class PlayerController;
template <class T>
class Reflect;

}  // namespace dread

namespace dread::game {

class PickupItem : public Behaviour {
 public:
  void start() override;
  void PickUpItem(GameObject* user);
  // Impact marks anywhere below the item go back to the shared pool; stuck arrows
  // drop into the world as usable objects.
  void FreePooledObjects();

  Ref<GameObject> itemTransform{"itemTransform"};  // cached before the first frame
  Ref<PlayerController> player{"player"};          // found before the first frame
  const AudioClip* pickupSound = nullptr;

 protected:
  virtual void taken() = 0;  // the item's own step, while it is still in the scene
};

namespace pickup {

// The two halves of a pick-up's registration; the item's own fields stand between.
template <class T>
Reflect<T>& placement(Reflect<T>& r) {
  return r.states(DREAD_NAMED(T, itemTransform).help("the item's own transform, cached before the first frame"),
                  DREAD_NAMED(T, player).help("the player controller, found through the main camera before the first frame"))
      .needsTagged("MainCamera", "CameraController");
}
template <class T>
Reflect<T>& operations(Reflect<T>& r) {
  return r.ops(DREAD_NAMED(T, PickUpItem), DREAD_NAMED(T, FreePooledObjects));
}

}  // namespace pickup
}  // namespace dread::game
