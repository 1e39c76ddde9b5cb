#include "motion/walkers.hpp"

#include <algorithm>

#include "host/platform/camera.hpp"
#include "motion/moving.hpp"

namespace dread::game {

namespace {
constexpr float kArrived = 0.5f;
}  // namespace

void WPWalk::start() { character = gameObject().get<CharacterController>(); }

void WPWalk::update() {
  if (currentWaypoint < 0 || static_cast<size_t>(currentWaypoint) >= waypoint.size()) {
    if (loop) currentWaypoint = 0;  // the walk resumes next frame
    return;
  }
  GameObject& o = gameObject();
  const glm::vec3 here = o.position();
  glm::vec3 point = waypoint[static_cast<size_t>(currentWaypoint)]->position();
  point.y = here.y;  // the walk is horizontal
  const float d = glm::length(point - here);
  const float now = static_cast<float>(Time::time());
  if (d < kArrived) {
    if (curTime == 0.0f) curTime = now;
    if (now - curTime >= pauseDuration) {
      curTime = 0.0f;
      ++currentWaypoint;
    }
    return;
  }
  const float dt = Time::deltaTime();
  motion::turnToward(o, point, dt * dampingLook);
  character->Move((point - here) / d * patrolSpeed * dt);
}

void PointAndClick_Movement::update() {
  GameObject& o = gameObject();
  if (Controls::GetMouseButtonDown(0)) {
    Ref<Camera> cam("the main camera");
    cam = Camera::main();
    const Ray ray = cam->ScreenPointToRay(Controls::mousePosition());
    // The horizontal plane through the walker; a ray that meets it behind the camera, or never, is ignored.
    const float along = ray.direction.y;
    if (std::abs(along) > 1e-6f) {
      const float t = (o.position().y - ray.origin.y) / along;
      if (t > 0.0f) markerObject->setPosition(ray.point(t));
    }
  }
  const glm::vec3 marker = markerObject->position();
  const float dist = glm::length(marker - o.position());
  if (dist <= checkInDistance) return;
  const float dt = Time::deltaTime();
  // A turn of frame time alone cannot bring a marker nearer than about two
  // strides a second into reach: the walker would circle it for ever. Within
  // that range the turn quickens just enough to arrive; farther out it is as slow as ever.
  const float turnRate = std::max(1.0f, 2.0f * movementSpeed / dist);
  motion::turnToward(o, marker, dt * turnRate);
  o.setPosition(o.position() + o.forward() * (movementSpeed * dt));
}

DREAD_REGISTER(WPWalk) {
  r.field(DREAD_NAMED(Self, waypoint).help("the waypoints in walking order"));
  r.field(DREAD_NAMED(Self, patrolSpeed).help("walking speed in units per second"));
  r.field(DREAD_NAMED(Self, loop).help("whether it starts again at the first waypoint after the last"));
  r.field(DREAD_NAMED(Self, dampingLook).help("how fast it turns towards the next waypoint: the fraction of the way per second"));
  r.field(DREAD_NAMED(Self, pauseDuration).help("seconds it waits at each waypoint"));
  r.state(DREAD_NAMED(Self, curTime).help("game time of arrival; 0 while not waiting"));
  r.state(DREAD_NAMED(Self, currentWaypoint).help("the waypoint it walks to, counted from 0"));
  r.state(DREAD_NAMED(Self, character).help("its own character mover, found at the start"));
}
DREAD_DESCRIBE(WPWalk, "Patrols along waypoints with the character mover.")

DREAD_REGISTER(PointAndClick_Movement) {
  r.field(DREAD_NAMED(Self, markerObject).help("the marker put where the pointer clicks"));
  r.field(DREAD_NAMED(Self, movementSpeed).help("walking speed in units per second"));
  r.field(DREAD_NAMED(Self, checkInDistance).help("distance in units at which the marker counts as reached"));
}
DREAD_DESCRIBE(PointAndClick_Movement, "Click-to-move: walks towards a marker put where the pointer clicks.")

}  // namespace dread::game
