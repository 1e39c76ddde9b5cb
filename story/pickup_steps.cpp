/*
 * Runs the start and end of an item's life: prepare stores the placement and player that the item
 * keeps, and finish later reads that placement for its sound.
 */
#include "story/pickup_steps.hpp"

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

namespace dread::game::pickup {

void prepare(Behaviour& item, Ref<GameObject>& placement, Ref<PlayerController>& player) {
  placement = &item.gameObject();
  player = &playerControllerFromMainCamera();
  Ref<Collider> volume("collision volume (on the item)");
  volume = item.gameObject().get<Collider>();
  Ref<CharacterController> body("bodyCapsule (the player's CharacterController)");
  body = player->bodyCapsule();
  Physics::IgnoreCollision(*volume, *body);
}

void finish(Behaviour& item, const Ref<GameObject>& placement, const AudioClip* pickupSound) {
  PlayClipAt(requireClip(pickupSound, "pickupSound"), placement->position(), OneShotSound{.volume = 0.75f});
  // What is stuck in the item sits below it in the hierarchy, so it has to be freed before the
  // item is destroyed.
  freePooledObjects(item.gameObject());
  Objects::Destroy(item.gameObject());
}

void freePooledObjects(GameObject& item) {
  std::vector<FadingImpactMark*> found;
  item.getAllInChildren(found, true);
  if (!found.empty()) {
    // The objects are held as references and tested before each return, so one that is gone by
    // then is skipped.
    std::vector<Ref<GameObject>> holders;
    for (FadingImpactMark* m : found) holders.emplace_back(&m->gameObject());
    // The pool is looked up only when marks were found, so an item without any needs no pool in
    // the scene.
    Ref<ObjectPool> pool("ObjectPool (the scene's shared pool)");
    pool = ObjectPool::instance();
    for (auto& h : holders)
      if (h) pool->Return(*h);
  }
  ArrowObject::ReleaseAllIn(item);
}

}  // namespace dread::game::pickup
