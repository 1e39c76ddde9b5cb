#pragma once
// A drawer that slides along its own axis between a closed and an open place,
// at each physics step, by its placement (not through a physics body). Its end
// places are fixed before the first frame: it opens against its forward
// direction, so a drawer open in the scene closes along it.
#include <glm/glm.hpp>

#include "host/core/behaviour.hpp"

namespace dread::game {

class Drawer : public Behaviour {
 public:
  void start() override;
  void fixedUpdate() override;
  void openDrawer();
  void closeDrawer();
  void changeState();

  glm::vec3 positionClosed{0.0f};  // world space, computed before the first frame
  glm::vec3 positionOpen{0.0f};
  bool isOpen = false;  // the wanted state; the scene's value is the state it starts in
  float openDistance = 0.0f;
  float openSpeed = 0.0f;  // units per second
  glm::vec3 openDirection{0.0f, 0.0f, 1.0f};  // the drawer's forward, taken before the first frame
};

}  // namespace dread::game
