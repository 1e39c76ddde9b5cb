/*
 * Moves objects by formula each frame. UpDown and LeftRight share one pair of helpers: start
 * records the position and sets the speed, and update places one axis at its start plus a sine of
 * game time. Rotator instead adds a turn to its current rotation each frame, about world or own
 * axes.
 */
#include "motion/oscillators.hpp"

#include "host/core/registry.hpp"
#include "motion/moving.hpp"

namespace dread::game {

namespace {
// Only the component picked by axis is overwritten, so x and z remain free for other code to move.
// The speed is an integer here and a float in LeftRight, hence the second template argument.
const motion::OscillatorRow<UpDown, int32_t> kUpDown{
    .speed = DREAD_NAMED(UpDown, maxSpeed).help("bobbing speed; set to 3 before the first frame, whatever the scene gives"), .start = DREAD_NAMED(UpDown, startPos).help("its world position before the first frame, the middle of the bobbing"), .axis = 1};
const motion::OscillatorRow<LeftRight, float> kLeftRight{
    .speed = DREAD_NAMED(LeftRight, maxSpeed).help("sway speed; set to 3 before the first frame, whatever the scene gives"), .start = DREAD_NAMED(LeftRight, startPos).help("its world position before the first frame, the middle of the sway"), .axis = 2};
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
  // Read only here: changing worldPivote after start has no effect, because update looks at
  // spacePivot alone.
  if (worldPivote) spacePivot = Space::World;
}

void Rotator::update() {
  GameObject& o = gameObject();
  // With yForceDirection 2 and speedMultiplier 1.5, each frame turns 3 degrees about y.
  const glm::quat turn = eulerDegrees(glm::vec3(xForceDirection, yForceDirection, zForceDirection) * speedMultiplier);
  // The order of the product picks the axes: the turn on the left acts about the world's axes, on
  // the right about the object's own.
  if (spacePivot == Space::World) o.setRotation(turn * o.rotation());
  else o.setLocalRotation(o.localRotation() * turn);
}

DREAD_REGISTER(Rotator) {
  r.field(DREAD_NAMED(Self, xForceDirection).help("degrees turned about x every frame (per frame, not per second)"));
  r.field(DREAD_NAMED(Self, yForceDirection).help("degrees turned about y every frame (per frame, not per second)"));
  r.field(DREAD_NAMED(Self, zForceDirection).help("degrees turned about z every frame (per frame, not per second)"));
  r.field(DREAD_NAMED(Self, speedMultiplier).help("multiplier on the three turns"));
  r.field(DREAD_NAMED(Self, worldPivote).help("whether it turns about the world axes (else about spacePivot's)"));
  r.field(DREAD_NAMED(Self, spacePivot).help("the axes it turns about when worldPivote is off"));
}
DREAD_DESCRIBE(Rotator, "Spins by a fixed number of degrees every frame.")

}  // namespace dread::game
