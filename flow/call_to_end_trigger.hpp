#pragma once
// Activates ObjTrigger whenever the player walks into the volume.
#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"

namespace dread {

class GameObject;

}  // namespace dread

namespace dread::game {

class CallToEndTrigger : public Behaviour {
 public:
  void onTriggerEnter(GameObject& other) override;

  Ref<GameObject> ObjTrigger;
};

}  // namespace dread::game
