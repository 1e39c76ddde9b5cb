// Shaders read again while a session runs: a program that compiles replaces the
// built-in one in the picture, one that does not keeps the picture as it was and
// says where the compiler stopped. Judged by pixels of the centre of the frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "playtest/scenario.hpp"
#include "host/runtime.hpp"
#include "view/headless.hpp"
#include "view/renderer.hpp"
#include "view/shaders.hpp"
#include "view/shot.hpp"

namespace dread::view {
namespace {

namespace fs = std::filesystem;

constexpr int kW = 160, kH = 90;
constexpr const char* kGreen = "#version 330 core\nout vec4 fragColor;\nvoid main() { fragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";

// The box scene (a red box before the camera) drawn by one renderer, then by it again after
// each step has had its say with the shader folder.
struct Redraw {
  fs::path folder = fs::temp_directory_path() / ("dread_shaders_" + std::to_string(::getpid()));
  std::vector<Picture> pictures;
  std::vector<std::string> errors;

  void run(const std::vector<std::function<bool(SceneRenderer&, std::string&)>>& steps) {
    std::string error;
    auto gl = HeadlessContext::create(kW, kH, error);
    ASSERT_TRUE(gl) << error;
    std::unique_ptr<SceneRenderer> renderer;
    ScenarioOptions opt;
    opt.quiet = true;
    opt.until = 0.2;
    opt.afterFrame = [&](Runtime& rt) {
      if (rt.time.unscaledTime < 0.1) return true;
      renderer = std::make_unique<SceneRenderer>(fontFolders(rt.content.root()));
      if (!renderer->init(error)) return false;
      auto draw = [&] {
        gl->bind();
        renderer->render(*rt.scene(), {0, 0, kW, kH});
        pictures.push_back(gl->read());
      };
      draw();
      for (auto& step : steps) {
        std::string why;
        step(*renderer, why);
        errors.push_back(why);
        draw();
      }
      return false;
    };
    std::ostringstream timeline, errs;
    const fs::path scenario = fs::path(DREAD_SOURCE_DIR) / "tests/view/content/scenarios/view_box.yaml";
    EXPECT_FALSE(runScenario(scenario, opt, timeline, errs).invalid) << errs.str();
    renderer.reset();
    EXPECT_TRUE(error.empty()) << error;
  }
  // A step that writes `text` as the folder's `name` and reloads; it expects `ok`.
  std::function<bool(SceneRenderer&, std::string&)> write(const char* name, std::string text, bool ok) {
    return [this, name, text, ok](SceneRenderer& r, std::string& error) {
      fs::create_directories(folder);
      std::ofstream(folder / name, std::ios::binary) << text;
      const bool done = r.reloadShaders(folder, error);
      EXPECT_EQ(done, ok) << name << ": " << error;
      return done;
    };
  }
  ~Redraw() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

// The share of the frame's centre (a quarter of each side) that passes `pred`.
double centre(const Picture& p, bool (*pred)(const uint8_t*)) {
  int n = 0, yes = 0;
  for (int y = p.height * 3 / 8; y < p.height * 5 / 8; ++y)
    for (int x = p.width * 3 / 8; x < p.width * 5 / 8; ++x, ++n) yes += pred(p.at(x, y));
  return n ? static_cast<double>(yes) / n : 0.0;
}
bool red(const uint8_t* px) { return px[0] > 150 && px[1] < 40 && px[2] < 40; }
bool green(const uint8_t* px) { return px[0] == 0 && px[1] == 255 && px[2] == 0; }

TEST(ViewShaderReload, ASurfaceShaderThatCompilesPaintsAndOneThatFailsKeepsTheLastWithItsPlace) {
  Redraw r;
  std::string lighting = "// broken\nvoid nothing() {}\nfloat f = ;\n";
  r.run({
      r.write("surface.frag", kGreen, true),
      // A syntax error on line 2 of the frag, then one on line 3 of the lighting it pastes in.
      r.write("surface.frag", "#version 330 core\nout vec4 fragColor\nvoid main() {}\n", false),
      [&](SceneRenderer& s, std::string& e) {
        std::ofstream(r.folder / "surface.frag") << std::string(shaderSource("surface.frag"));
        return r.write("lighting.glsl", lighting, false)(s, e);
      },
  });
  ASSERT_EQ(r.pictures.size(), 4u);
  const double box = centre(r.pictures[0], red);
  EXPECT_GT(box, 0.3) << "the built-in program draws the red box";
  EXPECT_NEAR(centre(r.pictures[1], green), box, 0.01) << "the reloaded program paints the box's pixels green";
  EXPECT_EQ(centre(r.pictures[1], red), 0.0);
  EXPECT_TRUE(r.errors[0].empty()) << r.errors[0];
  for (size_t i : {2u, 3u}) EXPECT_EQ(r.pictures[i].rgba, r.pictures[1].rgba) << "step " << i << " keeps the green program";
  const std::string frag = (r.folder / "surface.frag").string() + ":", light = (r.folder / "lighting.glsl").string() + ":";
  EXPECT_EQ(r.errors[1].rfind(frag + "3:", 0), 0u) << r.errors[1];
  EXPECT_NE(r.errors[1].find(": error: "), std::string::npos) << r.errors[1];
  EXPECT_EQ(r.errors[2].rfind(light + "3:", 0), 0u) << r.errors[2];
}

}  // namespace
}  // namespace dread::view
