#pragma once
// A line of the HUD that knows when it is done. When its object is switched on
// it switches off the lines it replaces (a finished counter, the goal it
// answers); with `showFor` above zero it goes again that many seconds of game
// time later, so a story line does not stay over the rest of the level.
// Show lets an event (a note taken) bring the line back.
#include <vector>

#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"

namespace dread::game {

class HudLine : public Behaviour {
 public:
  void onEnable() override;
  void update() override;
  // Switches the line on (again): the wait starts over and what it replaces goes.
  void Show();

  std::vector<Ref<GameObject>> replaces;
  float showFor = 0.0f;  // seconds; 0 keeps the line until something else hides it
  float shownAt = -1.0f;  // game time it was last switched on
};

}  // namespace dread::game
