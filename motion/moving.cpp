/*
 * Turns directions into rotations and back, with +z as forward; turnToward blends toward what
 * lookRotation builds.
 */
#include "motion/moving.hpp"

namespace dread::game::motion {

glm::quat lookRotation(glm::vec3 forward, glm::vec3 up) {
  const float len = glm::length(forward);
  // The negated test also catches a NaN length; either way the identity comes back instead of a
  // division by almost zero.
  if (!(len > 1e-6f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  const glm::vec3 f = forward / len;
  glm::vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) r = glm::cross(glm::vec3(0.0f, 0.0f, 1.0f), f);  // looking straight up or down
  if (glm::length(r) < 1e-6f) r = glm::vec3(1.0f, 0.0f, 0.0f);
  r = glm::normalize(r);
  const glm::vec3 u = glm::cross(f, r);
  return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

void turnToward(GameObject& o, glm::vec3 point, float fraction) {
  const glm::vec3 to = point - o.position();
  if (!(glm::length(to) > 1e-6f)) return;
  o.setRotation(glm::slerp(o.rotation(), lookRotation(to), glm::clamp(fraction, 0.0f, 1.0f)));
}

float heading(const GameObject& o) {
  const glm::vec3 f = o.forward();
  float h = glm::degrees(std::atan2(f.x, f.z));
  // atan2 gives -180 to 180, so facing -x, -90, becomes 270.
  if (h < 0.0f) h += 360.0f;
  return h;
}

}  // namespace dread::game::motion
