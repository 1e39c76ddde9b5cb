#pragma once
// Cameras. The camera that renders is the enabled camera on an active object
// with the highest depth (of equals, the one switched on last, which draws over
// the others); the main camera is chosen by the same rule among the cameras
// tagged "MainCamera". So a scare camera of higher depth, switched on while the
// player's view is off, renders, and is the main camera when it bears the tag.
// A camera looks along its object's forward direction (+z), with its object's
// up; screen points are pixels from the lower-left corner.
#include <glm/glm.hpp>

#include "host/core/behaviour.hpp"

namespace dread {

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
  glm::vec3 point(float distance) const { return origin + direction * distance; }
};

class Camera : public Behaviour {
 public:
  static Camera* main();
  static Camera* rendering();  // null when no camera is on

  void onEnable() override;
  void onDisable() override;

  // The ray from the near plane through a screen point.
  Ray ScreenPointToRay(glm::vec2 screenPoint) const;
  // Screen pixels of a world point, and its depth along the view in z (negative behind the camera).
  glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
  float aspect() const { return screenSize.y > 0.0f ? screenSize.x / screenSize.y : 1.0f; }

  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  glm::vec2 screenSize{1920.0f, 1080.0f};  // pixels
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view's height in world units
  float depth = 0.0f;             // the camera of highest depth renders
};

}  // namespace dread
