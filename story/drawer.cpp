/*
 * Slides an object at constant speed between two world positions worked out once at the start. The
 * use methods only set the wanted state, and each physics step moves towards the matching place,
 * so a change in mid-slide turns the drawer round at once. Moving the object's parent later does
 * not move the two places.
 */
#include "story/drawer.hpp"

#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/services.hpp"

namespace dread::game {

namespace {
constexpr float kArrived = 0.01f;
}

// With forward +z and a distance of 0.5, a drawer starting closed at z = 2 opens to z = 1.5; one
// starting open there closes to z = 2.5.
void Drawer::start() {
  openDirection = gameObject().forward();
  const glm::vec3 here = gameObject().position();
  if (isOpen) {
    positionOpen = here;
    positionClosed = here + openDirection * openDistance;
  } else {
    positionClosed = here;
    positionOpen = here - openDirection * openDistance;
  }
}

void Drawer::fixedUpdate() {
  const glm::vec3 target = isOpen ? positionOpen : positionClosed;
  GameObject& o = gameObject();
  const glm::vec3 here = o.position();
  const float left = glm::distance(here, target);
  // Also keeps a zero distance out of the division below.
  if (left <= kArrived) return;
  const float step = openSpeed * Time::deltaTime();
  // A step that would reach or pass the target lands exactly on it.
  o.setPosition(step >= left ? target : here + (target - here) * (step / left));
}

void Drawer::openDrawer() { isOpen = true; }
void Drawer::closeDrawer() { isOpen = false; }
void Drawer::changeState() { isOpen = !isOpen; }

DREAD_REGISTER(Drawer) {
  r.field(DREAD_NAMED(Drawer, positionClosed).help("where the closed drawer rests; computed before the first frame"))
      .field(DREAD_NAMED(Drawer, positionOpen).help("where the open drawer rests; computed before the first frame"))
      .field(DREAD_NAMED(Drawer, isOpen).help("the drawer's wanted state; its value in the scene is the state it starts in"))
      .field(DREAD_NAMED(Drawer, openDistance).help("how far the drawer slides out (units)"))
      .field(DREAD_NAMED(Drawer, openSpeed).help("sliding speed (units per second)"))
      .field(DREAD_NAMED(Drawer, openDirection).help("the drawer's forward direction, taken before the first frame"))
      .op(DREAD_NAMED(Drawer, openDrawer))
      .op(DREAD_NAMED(Drawer, closeDrawer))
      .op(DREAD_NAMED(Drawer, changeState));
}
DREAD_DESCRIBE(Drawer, "A drawer that slides open and closed along its own axis when used.")

}  // namespace dread::game
