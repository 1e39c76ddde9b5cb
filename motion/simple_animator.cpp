/*
 * Moves or turns one object through a list of timed entries. ChangeMovement selects an entry and
 * stamps its endTime from game time; update applies that entry frame by frame until the stamp
 * passes, then chooses what follows and goes back through ChangeMovement, so each start or repeat
 * gets a fresh end time. The two share currentMovement and cycle, the repeats still owed. Enabling
 * stamps the current entry as well, so its time starts over.
 */
#include "motion/simple_animator.hpp"

#include <string>

#include "host/core/registry.hpp"
#include "motion/moving.hpp"

namespace dread::game {

void SimpleAnimator::Movement::reflect(RecordReflect<Movement>& r) {
  r.field(DREAD_NAMED(Movement, direction).help("the move's direction in the object's own axes, or the turn's axis [x, y, z]"));
  r.field(DREAD_NAMED(Movement, isRotation).help("the object turns instead of moving"));
  r.field(DREAD_NAMED(Movement, speed).help("units a second along direction, or degrees a second for a turn"));
  r.field(DREAD_NAMED(Movement, cycleTime).help("seconds the move lasts"));
  r.field(DREAD_NAMED(Movement, cycles).help("times the move is counted: negative for ever, 0 skipped"));
  r.field(DREAD_NAMED(Movement, endTime).help("game time, in seconds, when the move ends"));
}

void SimpleAnimator::onEnable() { ChangeMovement(currentMovement); }

void SimpleAnimator::ChangeMovement(int32_t chMovement) {
  if (movements.empty()) return;  // no moves: nothing to do
  const auto count = static_cast<int32_t>(movements.size());
  if (chMovement < 0 || chMovement >= count) {
    // A scene binding can pass any number; one outside the list is ignored.
    Debug::Log("SimpleAnimator on " + gameObject().path() + ": ChangeMovement " + std::to_string(chMovement) +
               " is outside the " + std::to_string(count) + " moves; ignored");
    return;
  }
  // Must run before currentMovement is overwritten, since the count comes from the entry being
  // left. Restarting the same entry keeps cycle, so update's countdown is not undone.
  if (chMovement != currentMovement && currentMovement >= 0 && currentMovement < count)
    cycle = movements[static_cast<size_t>(currentMovement)].cycles;
  currentMovement = chMovement;
  Movement& m = movements[static_cast<size_t>(currentMovement)];
  m.endTime = static_cast<float>(Time::time()) + m.cycleTime;
}

void SimpleAnimator::update() {
  if (!(Time::timeScale() > 0.0f) || movements.empty()) return;
  const auto count = static_cast<int32_t>(movements.size());
  if (currentMovement < 0 || currentMovement >= count) return;
  const Movement& m = movements[static_cast<size_t>(currentMovement)];
  if (m.endTime > static_cast<float>(Time::time()) && m.cycles != 0) {
    GameObject& o = gameObject();
    const glm::vec3 v = m.direction * m.speed * Time::deltaTime();
    // The turn is multiplied on the left, so its axis does not follow the object's rotation, while
    // a move is first rotated into the object's own axes. Speed 90 about y over a 0.02 s frame
    // turns 1.8 degrees.
    if (m.isRotation) o.setRotation(eulerDegrees(v) * o.rotation());
    else o.setPosition(o.position() + o.rotation() * v);
    return;
  }
  // Owed repeats come first, even when cycles is negative. Past the last entry with cycled false,
  // no branch applies and the object rests.
  if (cycle >= 1) {
    --cycle;
    ChangeMovement(currentMovement);
  } else if (m.cycles < 0) {
    ChangeMovement(currentMovement);
  } else if (currentMovement < count - 1) {
    ChangeMovement(currentMovement + 1);
  } else if (cycled) {
    ChangeMovement(0);
  }
}

DREAD_REGISTER(SimpleAnimator) {
  r.field(DREAD_NAMED(Self, cycled).help("whether the list starts again after its last move"));
  r.field(DREAD_NAMED(Self, movements).help("the moves and turns, each with its time and cycle count"));
  r.state(DREAD_NAMED(Self, cycle).help("frames still waited out after a move's time, taken from the previous move's cycles"));
  r.state(DREAD_NAMED(Self, currentMovement).help("the move under way, counted from 0"));
  r.op(DREAD_NAMED(Self, ChangeMovement));
}
DREAD_DESCRIBE(SimpleAnimator, "Plays a list of timed moves and turns, each repeated by its cycle count, one after another.")

}  // namespace dread::game
