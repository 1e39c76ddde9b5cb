#include "motion/smooth_mouse.hpp"

#include <cmath>

#include "host/core/gameobject.hpp"
#include "host/platform/physics.hpp"
#include "host/services.hpp"

namespace dread::game {

namespace {
constexpr float kDefaultFrameCounter = 20.0f;

glm::quat aboutAxis(float degrees, glm::vec3 axis) { return glm::angleAxis(glm::radians(degrees), axis); }
const glm::vec3 kUp{0.0f, 1.0f, 0.0f};
const glm::vec3 kLeft{-1.0f, 0.0f, 0.0f};
}  // namespace

float SmoothMouse::ClampAngle(float angle, float min, float max) {
  angle = std::fmod(angle, 360.0f);
  if (angle < min) return min;
  if (angle > max) return max;
  return angle;
}

void SmoothMouse::start() {
  if (auto* body = gameObject().get<Rigidbody>()) body->freezeRotation(true);
  originalRotation = gameObject().localRotation();
  // The lists grow to the bound and stay there: made that long now, not a frame at a time.
  const float bound = std::isnan(frameCounter) || frameCounter == INFINITY ? kDefaultFrameCounter : frameCounter;
  const auto room = static_cast<size_t>(std::clamp(bound, 1.0f, 1024.0f)) + 1;
  rotArrayX.reserve(room);
  rotArrayY.reserve(room);
}

float SmoothMouse::smooth(std::vector<float>& list, float raw) const {
  list.push_back(raw);
  // A bound that is not a number or infinite would let the lists grow for ever.
  const float bound = std::isnan(frameCounter) || frameCounter == INFINITY ? kDefaultFrameCounter : frameCounter;
  // With a bound of 1 or less the newest value stays, so the average has something to average.
  if (static_cast<float>(list.size()) >= bound && list.size() > 1) list.erase(list.begin());
  float sum = 0.0f;
  for (float v : list) sum += v;
  return sum / static_cast<float>(list.size());
}

// The turn keeps the remainder step, so a turn of 370 shows as 10.
float SmoothMouse::turnStep(float average) { return ClampAngle(average, minimumX, maximumX); }

// The tilt is limited without the remainder: an average pushed past 360 by a
// player who keeps pushing against the limit must stay at the limit, not snap
// back to level. Within ±360 this is ClampAngle's result.
float SmoothMouse::tiltStep(float average) { return glm::clamp(average, minimumY, maximumY); }

void SmoothMouse::update() {
  GameObject& o = gameObject();
  switch (axes) {
    case RotationAxes::MouseXAndY: {
      rotAverageY = 0.0f;
      rotAverageX = 0.0f;
      rotationY += Controls::GetAxis("Mouse Y") * sensitivityY;
      rotationX += Controls::GetAxis("Mouse X") * sensitivityX;
      const float avgY = smooth(rotArrayY, rotationY);
      const float avgX = smooth(rotArrayX, rotationX);
      rotAverageY = tiltStep(avgY);
      rotAverageX = turnStep(avgX);
      o.setLocalRotation(originalRotation * aboutAxis(rotAverageX, kUp) * aboutAxis(rotAverageY, kLeft));
      break;
    }
    case RotationAxes::MouseX:
      rotAverageX = 0.0f;
      rotationX += Controls::GetAxis("Mouse X") * sensitivityX;
      rotAverageX = turnStep(smooth(rotArrayX, rotationX));
      o.setLocalRotation(originalRotation * aboutAxis(rotAverageX, kUp));
      break;
    case RotationAxes::MouseY:
      rotAverageY = 0.0f;
      rotationY += Controls::GetAxis("Mouse Y") * sensitivityY;
      rotAverageY = tiltStep(smooth(rotArrayY, rotationY));
      o.setLocalRotation(originalRotation * aboutAxis(rotAverageY, kLeft));
      break;
  }
}

DREAD_REGISTER(SmoothMouse) {
  r.field(DREAD_NAMED(Self, axes).help("which angles the input drives"))
      .field(DREAD_NAMED(Self, sensitivityX).help("degrees per unit of the \"Mouse X\" axis"))
      .field(DREAD_NAMED(Self, sensitivityY).help("degrees per unit of the \"Mouse Y\" axis"))
      .field(DREAD_NAMED(Self, minimumX).help("lower limit of the turn, degrees"))
      .field(DREAD_NAMED(Self, maximumX).help("upper limit of the turn, degrees"))
      .field(DREAD_NAMED(Self, minimumY).help("lower limit of the tilt, degrees"))
      .field(DREAD_NAMED(Self, maximumY).help("upper limit of the tilt, degrees"))
      .state(DREAD_NAMED(Self, rotationX).help("accumulated raw turn in degrees, unbounded"))
      .state(DREAD_NAMED(Self, rotationY).help("accumulated raw tilt in degrees, unbounded"))
      .state(DREAD_NAMED(Self, rotArrayX).help("recent values of rotationX, oldest first"))
      .state(DREAD_NAMED(Self, rotAverageX).help("smoothed, limited turn of this frame"))
      .state(DREAD_NAMED(Self, rotArrayY).help("recent values of rotationY, oldest first"))
      .state(DREAD_NAMED(Self, rotAverageY).help("smoothed, limited tilt of this frame"))
      .field(DREAD_NAMED(Self, frameCounter).help("length bound of the two lists (frames averaged)"))
      .state(DREAD_NAMED(Self, originalRotation).help("the object's local rotation at start-up"));
}
DREAD_DESCRIBE(SmoothMouse, "The smoothed mouse look: turns its object by the mouse axes, within limits.")

}  // namespace dread::game
