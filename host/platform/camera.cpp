/*
 * Keeps a shared list of the cameras that are on, picks the one to use by depth, and converts
 * between screen pixels and world space. onEnable and onDisable maintain the list, whose order
 * settles ties in rendering and main. The two conversions use the same field of view, aspect and
 * orthographic size, so a change to one needs its counterpart in the other.
 */
#include "host/core/names.hpp"
#include "host/platform/camera.hpp"

#include <cmath>
#include <vector>

#include "host/core/registry.hpp"
#include "host/core/scene.hpp"

namespace dread {

namespace {
// Cameras that are on (enabled, on an active object), in the order they came on.
std::vector<Camera*>& camerasOn() {
  static std::vector<Camera*> on;
  return on;
}
}  // namespace

void Camera::onEnable() { camerasOn().push_back(this); }
void Camera::onDisable() { std::erase(camerasOn(), this); }

Camera* Camera::rendering() {
  Camera* best = nullptr;
  // The >= lets a later camera win a tie: with depths 0, 1, 1 in the order they came on, the third
  // is chosen.
  for (Camera* c : camerasOn())
    if (!best || c->depth >= best->depth) best = c;
  return best;
}

// Null when no camera that is on bears the tag, even if rendering finds one.
Camera* Camera::main() {
  Camera* best = nullptr;
  for (Camera* c : camerasOn())
    if (c->gameObject().compareTag(mainCameraTag()) && (!best || c->depth >= best->depth)) best = c;
  return best;
}

Ray Camera::ScreenPointToRay(glm::vec2 p) const {
  const GameObject& o = gameObject();
  const glm::quat rot = o.rotation();
  // -1..1 across the screen.
  const float nx = screenSize.x > 0.0f ? p.x / screenSize.x * 2.0f - 1.0f : 0.0f;
  const float ny = screenSize.y > 0.0f ? p.y / screenSize.y * 2.0f - 1.0f : 0.0f;
  Ray r;
  if (orthographic) {
    // Parallel view: the screen point shifts the origin and the direction stays the same for every
    // pixel.
    r.origin = o.position() + rot * glm::vec3(nx * orthographicSize * aspect(), ny * orthographicSize, nearClip);
    r.direction = glm::normalize(rot * glm::vec3(0, 0, 1));
    return r;
  }
  // Half the view's height at distance 1, about 0.577 for 60 degrees. As local.z is 1, local *
  // nearClip lies on the near plane, while the normalized direction would fall short of it
  // off-centre.
  const float h = std::tan(glm::radians(fieldOfView) * 0.5f);
  const glm::vec3 local(nx * h * aspect(), ny * h, 1.0f);
  r.direction = glm::normalize(rot * local);
  r.origin = o.position() + rot * (local * nearClip);
  return r;
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
  const GameObject& o = gameObject();
  // The inverse rotation brings the point into the camera's own axes, where z is the depth along
  // the view.
  const glm::vec3 v = glm::inverse(o.rotation()) * (world - o.position());
  float nx = 0.0f, ny = 0.0f;
  if (orthographic) {
    nx = orthographicSize > 0.0f ? v.x / (orthographicSize * aspect()) : 0.0f;
    ny = orthographicSize > 0.0f ? v.y / orthographicSize : 0.0f;
  } else if (v.z != 0.0f) {
    const float h = std::tan(glm::radians(fieldOfView) * 0.5f);
    nx = v.x / (v.z * h * aspect());
    ny = v.y / (v.z * h);
  }
  // Maps -1..1 back to pixels: ny 0.5 on a 1080 high screen gives 810. In perspective a point at
  // depth 0 skips the division and lands at the centre, and one behind the camera comes out
  // mirrored, so check z before using x and y.
  return {(nx + 1.0f) * 0.5f * screenSize.x, (ny + 1.0f) * 0.5f * screenSize.y, v.z};
}

DREAD_REGISTER(Camera) {
  r.field(DREAD_NAMED(Camera, fieldOfView).help("vertical, degrees"))
      .field(DREAD_NAMED(Camera, nearClip).help("nearest distance drawn, in units"))
      .field(DREAD_NAMED(Camera, farClip).help("farthest distance drawn, in units"))
      .field(DREAD_NAMED(Camera, screenSize).help("the screen size [width, height] in pixels"))
      .field(DREAD_NAMED(Camera, orthographic).help("whether the view is parallel instead of in perspective"))
      .field(DREAD_NAMED(Camera, orthographicSize).help("half the view's height in world units"))
      .field(DREAD_NAMED(Camera, depth).help("the camera of highest depth renders"));
}
DREAD_DESCRIBE(Camera, "A camera along its object's forward axis; the enabled one of highest depth renders.")

}  // namespace dread
