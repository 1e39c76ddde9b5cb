#pragma once
// Clears a dead body: once enabled, after `bodyStayTime` seconds of game time
// it calls `resetDissolveMaterial` on the behaviours of its object that have
// one, then destroys the object. Disabling it stops the count; enabling it again
// starts it afresh. The stay time is read as the count goes, so a death may
// enable the remover and then set its time.
#include "host/core/behaviour.hpp"

namespace dread {

class RemoveBody : public Behaviour {
 public:
  void onEnable() override;
  void update() override;

  float bodyStayTime = 15.0f;
  double enabledAt = 0.0;  // game time when last enabled
  bool removed = false;    // state
};

}  // namespace dread
