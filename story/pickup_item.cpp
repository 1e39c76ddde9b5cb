/*
 * Prepares a pick-up item and carries out its taking. start must run before PickUpItem, because it
 * fills the player and itemTransform references that the later steps read.
 */
#include "story/pickup_item.hpp"

#include <vector>

#include "host/fps/arrow_object.hpp"
#include "host/fps/camera_controller.hpp"
#include "host/fps/fading_impact_mark.hpp"
#include "host/fps/object_pool.hpp"
#include "host/fps/one_shot_sound.hpp"
#include "host/fps/player_controller.hpp"
#include "host/core/gameobject.hpp"
#include "host/platform/physics.hpp"
#include "host/services.hpp"

namespace dread::game {

void PickupItem::start() {
  itemTransform = &gameObject();
  player = &playerControllerFromMainCamera();
  Ref<Collider> volume("collision volume (on the item)");
  volume = gameObject().get<Collider>();
  Ref<CharacterController> body("bodyCapsule (the player's CharacterController)");
  body = player->bodyCapsule();
  Physics::IgnoreCollision(*volume, *body);
}

void PickupItem::PickUpItem(GameObject*) {
  taken();
  PlayClipAt(requireClip(pickupSound, "pickupSound"), itemTransform->position(), OneShotSound{.volume = 0.75f});
  // Runs before Destroy because marks and arrows sit below the item and would otherwise go with
  // it.
  FreePooledObjects();
  Objects::Destroy(gameObject());
}

void PickupItem::FreePooledObjects() {
  std::vector<FadingImpactMark*> found;
  gameObject().getAllInChildren(found, true);
  // The pool is looked up only when a mark was found, so an item without marks does not need one
  // in the scene.
  if (!found.empty()) {
    std::vector<Ref<GameObject>> holders;
    for (FadingImpactMark* m : found) holders.emplace_back(&m->gameObject());
    Ref<ObjectPool> pool("ObjectPool (the scene's shared pool)");
    pool = ObjectPool::instance();
    for (auto& h : holders)
      if (h) pool->Return(*h);
  }
  ArrowObject::ReleaseAllIn(gameObject());
}

}  // namespace dread::game
