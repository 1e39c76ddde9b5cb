#include "motion/oscillators.hpp"

#include "host/core/registry.hpp"
#include "motion/moving.hpp"

namespace dread::game {

namespace {
const motion::OscillatorRow<UpDown, int32_t> kUpDown{
    .speed = DREAD_NAMED(UpDown, maxSpeed), .start = DREAD_NAMED(UpDown, startPos), .axis = 1};
const motion::OscillatorRow<LeftRight, float> kLeftRight{
    .speed = DREAD_NAMED(LeftRight, maxSpeed), .start = DREAD_NAMED(LeftRight, startPos), .axis = 2};
}  // namespace

#define MOTION_OSCILLATOR(Class)                                      \
  void Class::start() { motion::startOscillating(*this, k##Class); }  \
  void Class::update() { motion::oscillate(*this, k##Class); }        \
  DREAD_REGISTER(Class) { motion::describeOscillator(r, k##Class); }

MOTION_OSCILLATOR(UpDown)
DREAD_DESCRIBE(UpDown, "Bobs up and down with the sine of game time.")
MOTION_OSCILLATOR(LeftRight)
DREAD_DESCRIBE(LeftRight, "Sways along the world z axis with the sine of game time.")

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
  r.field(DREAD_NAMED(Self, xForceDirection));
  r.field(DREAD_NAMED(Self, yForceDirection));
  r.field(DREAD_NAMED(Self, zForceDirection));
  r.field(DREAD_NAMED(Self, speedMultiplier));
  r.field(DREAD_NAMED(Self, worldPivote));
  r.field(DREAD_NAMED(Self, spacePivot));
}
DREAD_DESCRIBE(Rotator, "Spins by a fixed number of degrees every frame.")

}  // namespace dread::game
