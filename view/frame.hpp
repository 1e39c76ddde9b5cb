#pragma once
// What one picture of the scene is made of: the scene walk fills it without
// touching OpenGL, the renderer draws it. Nothing here owns game state.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "host/platform/texture.hpp"

namespace dread {
class Material;
class Scene;
class Camera;
class Text;
struct Sprite;
}  // namespace dread

namespace dread::view {

enum class Shape : uint8_t { Box, Sphere, Cylinder, Plane, Quad };

struct MeshItem {
  Shape shape = Shape::Box;
  glm::mat4 model{1.0f};  // unit primitive to world
  const Material* material = nullptr;  // null: plain white
  bool transparent = false;
};

// A wireframe of a volume (box, sphere or capsule given as a unit shape and a matrix).
struct WireItem {
  Shape shape = Shape::Box;
  glm::mat4 model{1.0f};
  glm::vec4 color{0.2f, 1.0f, 0.3f, 1.0f};
};

struct UiItem {
  enum class Kind : uint8_t { Image, Text };
  Kind kind = Kind::Image;
  Rect rect;           // target pixels, from the lower-left corner
  Rect clip;           // masks above it, target pixels
  bool clipped = false;
  glm::vec4 color{1.0f};
  const Sprite* sprite = nullptr;  // images: the picture, else a plain colour
  const Text* text = nullptr;      // texts: the label, laid out by the renderer
  float unitScale = 1.0f;          // target pixels per canvas unit (font sizes are canvas units)
};

struct Frame {
  int width = 0, height = 0;  // target pixels
  bool hasCamera = false;
  glm::mat4 viewProjection{1.0f};
  glm::vec4 clearColor{0.08f, 0.09f, 0.11f, 1.0f};
  glm::vec3 lightDirection{0.3f, 0.8f, -0.5f};  // towards the light
  glm::vec3 lightColor{0.85f};
  glm::vec3 ambient{0.3f};
  std::vector<MeshItem> meshes;
  std::vector<WireItem> wires;
  std::vector<UiItem> ui;  // in drawing order
  void clear() {
    meshes.clear();
    wires.clear();
    ui.clear();
    hasCamera = false;
  }
};

struct WalkOptions {
  bool volumes = false;  // wireframes of colliders and trigger volumes
};

// Fills `out` with what the current scene shows through `camera` (null: no 3D
// view, the UI alone) at a target of width × height pixels.
void walkScene(const Scene& scene, const Camera* camera, int width, int height, Frame& out,
               const WalkOptions& options = {});

// The camera the view shows: the one that renders (the highest depth among those on).
const Camera* viewCamera();

}  // namespace dread::view
