#pragma once
// Shows the hand icon while the player stands in this trigger volume, for
// things used by standing at them. An item taken that way switches its volume
// off and goes, which reports no leave: the icon is hidden as well when this
// behaviour is switched off or destroyed after showing it.
#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"

namespace dread::game {

class ShowUseIcon : public Behaviour {
 public:
  void start() override;
  void onTriggerEnter(GameObject& other) override;
  void onTriggerExit(GameObject& other) override;
  void onDisable() override;

  Ref<GameObject> handIconObject;
  bool shown = false;  // this volume showed the icon and has not hidden it since
};

}  // namespace dread::game
