#pragma once
// The one seeded generator of a run, so a scenario plays the same every time.
#include <cstdint>

#include <glm/glm.hpp>

namespace dread {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { reseed(seed); }
  void reseed(uint64_t seed);
  uint64_t next();
  float value();                     // uniform in [0, 1]
  float range(float lo, float hi);   // uniform in [lo, hi]
  glm::vec3 insideUnitSphere();

 private:
  uint64_t s_[4]{};
};

}  // namespace dread
