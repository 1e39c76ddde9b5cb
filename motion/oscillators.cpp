#include "motion/oscillators.hpp"

#include "host/core/codec.hpp"
#include "motion/moving.hpp"

namespace dread::game {

namespace {
const motion::OscillatorRow kUpDown{.axis = 1};
const motion::OscillatorRow kLeftRight{.axis = 2};
}  // namespace

#define MOTION_OSCILLATOR(Class)                                              \
  void Class::start() { motion::startOscillating(*this); }                    \
  void Class::update() { motion::oscillate(*this, k##Class); }                \
  DREAD_REGISTER(Class) {                                                     \
    MOTION_FIELD(r, Class, maxSpeed);                                         \
    MOTION_STATE(r, Class, startPos);                                         \
  }

MOTION_OSCILLATOR(UpDown)
MOTION_OSCILLATOR(LeftRight)

void Rotator::start() {
  if (worldPivote) spacePivot = Space::World;
}

void Rotator::update() {
  GameObject& o = gameObject();
  const glm::quat turn = eulerDegrees(glm::vec3(xForceDirection, yForceDirection, zForceDirection) * speedMultiplier);
  if (spacePivot == Space::World) o.setRotation(turn * o.rotation());
  else o.setLocalRotation(o.localRotation() * turn);
}

DREAD_REGISTER(Rotator) {
  MOTION_FIELD(r, Rotator, xForceDirection);
  MOTION_FIELD(r, Rotator, yForceDirection);
  MOTION_FIELD(r, Rotator, zForceDirection);
  MOTION_FIELD(r, Rotator, speedMultiplier);
  MOTION_FIELD(r, Rotator, worldPivote);
  MOTION_FIELD(r, Rotator, spacePivot);
}

}  // namespace dread::game
