/*
 * Places two kinds of camera by their target in lateUpdate, once the target has moved for the
 * frame. Both go through motion::follow, which reads the target named in the class's row and calls
 * back placeBy with it. CameraFollow copies x and z, while SmoothFollow eases its heading and
 * height and then looks at the target.
 */
#include "motion/followers.hpp"

#include <cmath>

#include "motion/moving.hpp"

namespace dread::game {

namespace {
const motion::FollowerRow<CameraFollow> kCameraFollow{.target = DREAD_NAMED(CameraFollow, Target).help("the object it stands over"), .onlyWhenSet = false};
const motion::FollowerRow<SmoothFollow> kSmoothFollow{.target = DREAD_NAMED(SmoothFollow, target).help("the object followed"), .onlyWhenSet = true};

// The difference of two headings brought into (-180, 180]: the shorter way round.
float shorterWay(float from, float to) {
  // From 350 to 10, fmod gives -340, and adding 360 makes 20. From 10 to 350 it gives 340, which
  // becomes -20.
  float d = std::fmod(to - from, 360.0f);
  if (d < 0.0f) d += 360.0f;
  if (d > 180.0f) d -= 360.0f;
  return d;
}
}  // namespace

void CameraFollow::lateUpdate() { motion::follow(*this, kCameraFollow); }

void CameraFollow::placeBy(GameObject& t) {
  GameObject& o = gameObject();
  const glm::vec3 to = t.position();
  o.setPosition({to.x, o.position().y, to.z});
}

void SmoothFollow::lateUpdate() { motion::follow(*this, kSmoothFollow); }

void SmoothFollow::placeBy(GameObject& t) {
  GameObject& o = gameObject();
  const float dt = Time::deltaTime();
  const float own = motion::heading(o);
  // The limit of 1 prevents overshoot on a long frame: damping 3 over 0.5 seconds would give 1.5
  // times the way.
  const float turn = glm::clamp(rotationDamping * dt, 0.0f, 1.0f);
  const float angle = own + shorterWay(own, motion::heading(t)) * turn;

  const float ownHeight = o.position().y;
  const float rise = glm::clamp(heightDamping * dt, 0.0f, 1.0f);
  // From height 2 toward 5 with rise 0.2, the camera moves to 2.6.
  const float h = ownHeight + (t.position().y + height - ownHeight) * rise;

  // This vector points along the eased heading; subtracting it from the target's position puts the
  // camera behind.
  const glm::vec3 back = glm::angleAxis(glm::radians(angle), glm::vec3(0, 1, 0)) * glm::vec3(0, 0, 1) * distance;
  glm::vec3 p = t.position() - back;
  p.y = h;
  o.setPosition(p);
  // Uses the new position p, so the view is aimed from where the camera now stands. Only the
  // position is damped, not the aim.
  o.setRotation(motion::lookRotation(t.position() - p));
}

DREAD_REGISTER(CameraFollow) { r.field(kCameraFollow.target); }
DREAD_DESCRIBE(CameraFollow, "Keeps its own height and stands over the target's x and z.")

DREAD_REGISTER(SmoothFollow) {
  r.field(kSmoothFollow.target);
  r.field(DREAD_NAMED(Self, distance).help("distance in units behind the target"));
  r.field(DREAD_NAMED(Self, height).help("height in units above the target"));
  r.field(DREAD_NAMED(Self, heightDamping).help("how fast the height catches up: the fraction of the way per second"));
  r.field(DREAD_NAMED(Self, rotationDamping).help("how fast the turn catches up: the fraction of the way per second"));
}
DREAD_DESCRIBE(SmoothFollow, "A chase camera: trails distance behind the target and height above it, damped.")

}  // namespace dread::game
