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
struct Model;
}  // namespace dread

namespace dread::view {

enum class Shape : uint8_t { Box, Sphere, Cylinder, Plane, Quad };

struct MeshItem {
  Shape shape = Shape::Box;
  glm::mat4 model{1.0f};  // unit primitive to world
  const Material* material = nullptr;  // null: plain white
  bool transparent = false;
  bool castsShadows = true;
  glm::vec4 tint{1.0f};  // times the material's colour: a figure's limbs differ in shade
  // A model drawn in place of the primitive: its bounds fill the unit box that `model` places.
  const Model* mesh = nullptr;
};

// A light as the renderer shades with it, in world space.
struct LightItem {
  enum class Kind : uint8_t { Directional, Point, Spot };
  Kind kind = Kind::Point;
  glm::vec3 position{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // where it shines
  glm::vec3 color{1.0f};
  float intensity = 1.0f;
  float range = 10.0f;
  float cosOuter = 0.0f, cosInner = 0.0f;  // spot cone edges
  bool shadows = false;
  bool flashlight = false;  // the player's: its shadow comes first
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
  glm::vec2 uv0{0.0f}, uv1{1.0f};  // images: the part of the picture's texture shown
};

// Lights shaded in one frame; the rest, farthest from the eye, are left out.
constexpr size_t kMaxLights = 32;

struct Frame {
  int width = 0, height = 0;  // target pixels
  bool hasCamera = false;
  glm::mat4 viewProjection{1.0f};
  glm::vec4 clearColor{0.08f, 0.09f, 0.11f, 1.0f};
  glm::vec3 eye{0.0f};
  glm::vec3 ambient{0.3f};
  // The scene's own lights; a scene without lights or settings gets one default sun.
  std::vector<LightItem> lights;
  bool fog = false;
  glm::vec3 fogColor{0.0f};
  float fogStart = 5.0f, fogEnd = 30.0f;
  bool toneMapped = false;  // a scene with settings: linear light, exposure, tone curve, display encoding
  float exposure = 1.0f;
  std::vector<MeshItem> meshes;
  std::vector<WireItem> wires;
  std::vector<UiItem> ui;  // in drawing order
  void clear() {
    meshes.clear();
    wires.clear();
    ui.clear();
    lights.clear();
    hasCamera = false;
    fog = toneMapped = false;
    ambient = glm::vec3(0.3f);
    exposure = 1.0f;
    clearColor = {0.08f, 0.09f, 0.11f, 1.0f};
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
