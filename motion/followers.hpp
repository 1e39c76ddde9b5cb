#pragma once
// Cameras that follow a target after every frame's updates.
#include "host/core/behaviour.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"

namespace dread::game {

// Keeps its own height and stands over the target's x and z.
class CameraFollow : public dread::Behaviour {
 public:
  void lateUpdate() override;
  void placeBy(GameObject& target);
  dread::Ref<GameObject> Target;
};

// A chase camera: trails `distance` behind the target's heading and `height`
// above it, turning the short way round and damping both.
class SmoothFollow : public dread::Behaviour {
 public:
  void lateUpdate() override;
  void placeBy(GameObject& target);
  dread::Ref<GameObject> target;
  float distance = 10.0f;
  float height = 5.0f;
  float heightDamping = 2.0f;
  float rotationDamping = 3.0f;
};

}  // namespace dread::game
