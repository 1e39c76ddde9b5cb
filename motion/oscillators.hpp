#pragma once
// Objects that bob, sway and spin without animation clips.
#include <cstdint>

#include <glm/glm.hpp>

#include "host/core/behaviour.hpp"
#include "host/core/registry.hpp"

namespace dread::game {

// Bobs up and down: height = start height + sin(game time × maxSpeed).
class UpDown : public dread::Behaviour {
 public:
  void start() override;
  void update() override;
  int32_t maxSpeed = 3;  // set to 3 before the first frame, whatever the scene gives
  glm::vec3 startPos{0.0f};
};

// Sways along the world z axis: z = start z + sin(game time × maxSpeed).
class LeftRight : public dread::Behaviour {
 public:
  void start() override;
  void update() override;
  float maxSpeed = 3.0f;  // set to 3 before the first frame
  glm::vec3 startPos{0.0f};
};

// Spins by a fixed number of degrees every frame (so faster at higher frame rates).
class Rotator : public dread::Behaviour {
 public:
  enum class Space : int32_t { World = 0, Self = 1 };
  void start() override;
  void update() override;
  float xForceDirection = 0.0f;
  float yForceDirection = 0.0f;
  float zForceDirection = 0.0f;
  float speedMultiplier = 1.0f;
  bool worldPivote = false;
  Space spacePivot = Space::Self;
};

}  // namespace dread::game

template <>
struct dread::EnumNames<dread::game::Rotator::Space> {
  using E = dread::game::Rotator::Space;
  static constexpr std::pair<const char*, E> values[] = {{"World", E::World}, {"Self", E::Self}};
};
