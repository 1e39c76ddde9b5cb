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

  // The programs linked again from `folder`'s *.vert, *.frag and *.glsl (by the names of
  // the built-in ones; a name missing there stays built in). They replace the programs in
  // use only when every one compiles and links; else the old stay, and `error` holds the
  // compiler's lines as "FILE:LINE:COL: error: ...". Needs the renderer's context current.
  bool reloadShaders(const std::filesystem::path& folder, std::string& error);
  struct Sources;

  static constexpr int kShadowTile = 512;  // texels across one light's shadow map
  static constexpr int kShadowSlots = 3;    // shadowed lights per frame
  static constexpr int kLightsPerDraw = 8;  // lights shading one mesh, the frame's first that reach it
  Fonts& fonts() { return fonts_; }

 private:
  struct Program;
  struct Mesh;
  struct TextureSlot;
  bool linkPrograms(std::string& error);
  unsigned texture(const Texture2D* t);
  unsigned atlasTexture(const GlyphAtlas& a);
  // Surface program variants by what a draw needs (a software renderer runs both sides of a branch).
  enum : uint32_t {
    kSun = 1, kSunShadow = 2, kSpot1 = 4, kSpot2 = 8, kTone = 16, kFog = 32, kNormalMap = 64, kTiled = 128, kDissolve = 256,
    kAllVariantBits = 511,
    kLightsShift = 9,  // then the count of unshadowed lights
  };
  Program* surface(uint32_t bits, std::string& error);
  // Which frame lights are shaded how: the sun, the shadowed spots, the rest through each mesh's list.
  struct LightPlan {
    int sun = -1;
    bool sunShadow = false;
    int spotCount = 0;
    std::array<int, 2> spots{};
    std::vector<int> rest;
  };
  void planLights(const Frame& f);
  void drawShadows(const Frame& f);
  void frameUniforms(Program& p, const Frame& f);
  void setLights(Program& p, const Frame& f, const std::string& prefix, const int* which, int count);
  void drawMeshes(const Frame& f);
  void drawWires(const Frame& f);
  void drawUi(const Frame& f, Viewport v);
  void uiQuad(const Rect& r, glm::vec2 uv0, glm::vec2 uv1, const glm::vec4& colour, float coverage);
  void sweepTextures();

  Fonts fonts_;
  Frame frame_;
  TextLayout layout_;
  std::unique_ptr<Program> ui_, uiPlain_, line_, shadow_, depth_;
  std::map<uint32_t, std::unique_ptr<Program>> surfaces_;
  std::unique_ptr<Sources> sources_;  // the shaders' texts: built in until reloadShaders
  LightPlan plan_;
  std::vector<Mesh> meshes_;  // by Shape
  std::map<const Model*, Mesh> models_;  // uploaded at first use, fitted to the unit box
  const Mesh& meshOf(const MeshItem& m);
  unsigned white_ = 0, noise_ = 0;
  unsigned shadowAtlas_ = 0, shadowFbo_ = 0;
  std::vector<int> shadowSlots_;
  std::vector<std::pair<float, size_t>> order_;  // drawing order: sort key, mesh index  // per frame light: its shadow slot + 1, or 0
  std::array<glm::mat4, kShadowSlots> shadowMatrix_{};
  unsigned quadVao_ = 0, quadVbo_ = 0;
  // The frame's UI: its vertices, and the runs drawn with one picture inside one clip.
  static constexpr int kUiFloats = 9;
  struct UiRun {
    unsigned texture;
    std::array<int, 4> scissor;
    int first, count;
  };
  std::vector<float> uiVertices_;
  std::vector<UiRun> uiRuns_;
  unsigned lineVao_ = 0, lineVbo_ = 0;
  std::map<const Texture2D*, TextureSlot> textures_;
  std::map<const GlyphAtlas*, unsigned> atlases_;
  uint64_t frameCount_ = 0;
};

}  // namespace dread::view
