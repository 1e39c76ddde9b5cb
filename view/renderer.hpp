#pragma once
// The renderer: draws a Frame (the scene walk's result) with OpenGL 3.3 core
// into whatever framebuffer is bound. It reads the scene and never changes it.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "view/font.hpp"
#include "view/frame.hpp"

namespace dread {
class Scene;
class Texture2D;
}  // namespace dread

namespace dread::view {

struct Viewport {
  int x = 0, y = 0, width = 0, height = 0;
};

class SceneRenderer {
 public:
  // `fontFolders`: where fonts are looked up by name (the content's fonts first).
  explicit SceneRenderer(std::vector<std::filesystem::path> fontFolders);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Compiles the programs and makes the meshes; needs a current context. False with a reason.
  bool init(std::string& error);

  // Walks the current scene and draws it into `viewport` of the bound framebuffer.
  void render(const Scene& scene, Viewport viewport, const WalkOptions& options = {});
  void draw(const Frame& frame, Viewport viewport);

  const Frame& lastFrame() const { return frame_; }

  static constexpr int kShadowTile = 1024;  // texels across one light's shadow map
  static constexpr int kShadowSlots = 3;    // shadowed lights per frame
  static constexpr int kLightsPerDraw = 8;  // lights shading one mesh, the frame's first that reach it
  Fonts& fonts() { return fonts_; }

 private:
  struct Program;
  struct Mesh;
  struct TextureSlot;
  unsigned texture(const Texture2D* t);
  unsigned atlasTexture(const GlyphAtlas& a);
  void drawShadows(const Frame& f);
  void frameUniforms(Program& p, const Frame& f);
  void drawMeshes(const Frame& f);
  void drawWires(const Frame& f);
  void drawUi(const Frame& f, Viewport v);
  void quad(const Rect& r, glm::vec2 uv0, glm::vec2 uv1);
  void sweepTextures();

  Fonts fonts_;
  Frame frame_;
  TextLayout layout_;
  std::unique_ptr<Program> lit_, dissolve_, ui_, line_, shadow_;
  std::vector<Mesh> meshes_;  // by Shape
  unsigned white_ = 0, noise_ = 0, flatNormal_ = 0;
  unsigned shadowAtlas_ = 0, shadowFbo_ = 0;
  std::vector<int> shadowSlots_;  // per frame light: its shadow slot + 1, or 0
  std::array<glm::mat4, kShadowSlots> shadowMatrix_{};
  unsigned quadVao_ = 0, quadVbo_ = 0;
  unsigned lineVao_ = 0, lineVbo_ = 0;
  std::map<const Texture2D*, TextureSlot> textures_;
  std::map<const GlyphAtlas*, unsigned> atlases_;
  uint64_t frameCount_ = 0;
};

}  // namespace dread::view
