#pragma once
// An item the player takes with the use action. What taking it means to the
// level is wired in the scene to its two events.
#include "host/core/event.hpp"
#include "story/pickup_steps.hpp"

namespace dread::game {

class SimplePickup : public Behaviour {
 public:
  void start() override;
  void PickUpItem(GameObject* user);
  void FreePooledObjects();

  Ref<GameObject> itemTransform{"itemTransform"};  // cached before the first frame
  Ref<PlayerController> player{"player"};          // found before the first frame
  Event onDie_1;
  Event onDie_2;
  const AudioClip* pickupSound = nullptr;
};

}  // namespace dread::game
