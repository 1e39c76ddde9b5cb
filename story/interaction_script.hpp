#pragma once
// The player's use ray. On the object that stands for the player's view (its
// position is the eye, its forward where the player looks): at every frame a
// ray of 3 units shows the hand icon in place of the crosshair while it rests
// on a door, a drawer or a radio, and a press of the use button hands the use
// to that object's DoorScript, Drawer or Radio. Trigger volumes do not stop
// the ray: an item's or a zone's volume in front of a door does not hide it.
#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"

namespace dread::game {

class InteractionScript : public Behaviour {
 public:
  void update() override;

  bool looking = false;  // the ray rests on a door, drawer or radio (see update)
  Ref<GameObject> handIconObject;
  Ref<GameObject> Crosshair;

  static constexpr float kReach = 3.0f;
};

}  // namespace dread::game
