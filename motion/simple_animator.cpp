#include "motion/simple_animator.hpp"

#include <string>

#include "host/core/registry.hpp"
#include "motion/moving.hpp"

namespace dread::game {

void SimpleAnimator::Movement::reflect(RecordReflect<Movement>& r) {
  r.field(DREAD_NAMED(Movement, direction));
  r.field(DREAD_NAMED(Movement, isRotation));
  r.field(DREAD_NAMED(Movement, speed));
  r.field(DREAD_NAMED(Movement, cycleTime));
  r.field(DREAD_NAMED(Movement, cycles));
  r.field(DREAD_NAMED(Movement, endTime));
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
    if (m.isRotation) o.setRotation(eulerDegrees(v) * o.rotation());
    else o.setPosition(o.position() + o.rotation() * v);
    return;
  }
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
  r.state(DREAD_NAMED(Self, cycle));
  r.state(DREAD_NAMED(Self, currentMovement));
  r.op(DREAD_NAMED(Self, ChangeMovement));
}
DREAD_DESCRIBE(SimpleAnimator, "Plays a list of timed moves and turns, each repeated by its cycle count, one after another.")

}  // namespace dread::game
