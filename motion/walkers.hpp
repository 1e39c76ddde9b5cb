#pragma once
// Walkers: a patrol along waypoints with the character mover, and a
// click-to-move walker that heads for a marker put where the pointer clicks.
#include <cstdint>
#include <vector>

#include "host/core/behaviour.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/platform/physics.hpp"

namespace dread::game {

class WPWalk : public dread::Behaviour {
 public:
  void start() override;
  void update() override;

  std::vector<dread::Ref<GameObject>> waypoint;
  float patrolSpeed = 3.0f;
  bool loop = true;
  float dampingLook = 6.0f;
  float pauseDuration = 0.0f;
  float curTime = 0.0f;  // game time of arrival; 0 while not waiting
  int32_t currentWaypoint = 0;
  dread::Ref<CharacterController> character;
};

class PointAndClick_Movement : public dread::Behaviour {
 public:
  void update() override;

  dread::Ref<GameObject> markerObject;
  float movementSpeed = 5.0f;
  float checkInDistance = 2.0f;
};

}  // namespace dread::game
