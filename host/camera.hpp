#pragma once
// Cameras. The main camera is the first enabled camera on an active object
// tagged "MainCamera".
#include <glm/glm.hpp>

#include "host/behaviour.hpp"

namespace dread {

class Camera : public Behaviour {
 public:
  static Camera* main();
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  glm::vec2 screenSize{1920.0f, 1080.0f};  // pixels
};

}  // namespace dread
