#pragma once
// A sequencer of timed moves and turns, each run for its cycle time and
// repeated by its cycle count, one after another.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "host/core/behaviour.hpp"
#include "host/core/registry.hpp"

namespace dread::game {

class SimpleAnimator : public dread::Behaviour {
 public:
  struct Movement {
    glm::vec3 direction{0.0f};
    bool isRotation = false;
    float speed = 1.0f;
    float cycleTime = 1.0f;
    int32_t cycles = 1;  // negative: for ever; 0: skipped; positive: counted
    float endTime = 0.0f;
    static void reflect(dread::RecordReflect<Movement>& r);
  };

  void onEnable() override;
  void update() override;
  void ChangeMovement(int32_t chMovement);

  bool cycled = false;
  std::vector<Movement> movements;
  int32_t cycle = 0;
  int32_t currentMovement = 0;
};

}  // namespace dread::game
