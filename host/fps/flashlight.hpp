#pragma once
// The player's flashlight: a spot light on the player's view that `key` (or the
// Toggle operation, for a touch button) switches on and off. While on, the
// battery (1 full, 0 empty) runs down by `drainPerSecond` of game time; empty,
// the light goes out and stays out until `Recharge`. The light is this object's
// own Light unless `light` names another; the flashlight owns its enabled flag.
// `switchedOn` is the switch; the light shines while it is on and the battery lasts.
// `batteryBar`, when set, is scaled along x to the charge, for a HUD.
#include "host/core/behaviour.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/handle.hpp"
#include "host/platform/input.hpp"
#include "host/platform/render.hpp"

namespace dread {

class Flashlight : public Behaviour {
 public:
  void awake() override;
  void update() override;
  void Toggle();
  void Recharge();
  bool lit() const { return switchedOn && battery > 0.0f; }

  Ref<Light> light{"light"};
  KeyCode key = KeyCode::F;
  bool switchedOn = false;
  float battery = 1.0f;
  float drainPerSecond = 0.0f;  // 0: the battery never runs down
  Ref<GameObject> batteryBar{"batteryBar"};

 private:
  void show();
};

}  // namespace dread
