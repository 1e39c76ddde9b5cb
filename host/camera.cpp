/*
 * Searches the current scene for the main camera on each call, without caching the result, and
 * registers the camera's fields.
 */
#include "host/camera.hpp"

#include "host/registry.hpp"
#include "host/runtime.hpp"

namespace dread {

Camera* Camera::main() {
  Scene* s = rt().scene();
  if (!s) return nullptr;
  // Interned once, on the first call that has a scene.
  static const TagId mainTag = internTag("MainCamera");
  for (GameObject* o : s->findWithTag(mainTag))
    if (Camera* c = o->get<Camera>(); c && c->enabled()) return c;
  return nullptr;
}

DREAD_REGISTER(Camera) {
  r.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .field("screenSize", &Camera::screenSize);
}

}  // namespace dread
