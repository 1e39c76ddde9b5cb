/*
 * Plays a scenario without a window until the requested time, draws that one frame offscreen and
 * reads it back. The OpenGL context is made first, so its failure is reported before anything
 * plays. The afterFrame callback lets frames pass, sets up the renderer only at the wanted one,
 * and leaves its result in variables that are turned into a picture or a single error after the
 * run.
 */
#include "view/shot.hpp"

#include <sstream>

#include "playtest/scenario.hpp"
#include "host/runtime.hpp"
#include "view/renderer.hpp"

namespace dread::view {

std::vector<std::filesystem::path> fontFolders(const std::filesystem::path& contentRoot) {
  std::vector<std::filesystem::path> out{contentRoot / "fonts"};
  const std::filesystem::path game = std::filesystem::path(DREAD_CONTENT_DIR) / "fonts";
  if (game != out.front()) out.push_back(game);
  return out;
}

bool shootScenario(const ShotRequest& request, Picture& out, std::string& error) {
  auto gl = HeadlessContext::create(request.width, request.height, error);
  if (!gl) return false;
  std::unique_ptr<SceneRenderer> renderer;
  bool shot = false;
  ScenarioOptions opt;
  opt.quiet = true;
  opt.until = request.at + 1.0;
  opt.afterFrame = [&](Runtime& rt) {
    // The small tolerance accepts a frame whose summed time falls a rounding error short:
    // 1.9999999999 counts as 2.
    if (rt.time.unscaledTime + 1e-9 < request.at) return true;
    if (!rt.scene()) return false;
    renderer = std::make_unique<SceneRenderer>(fontFolders(rt.content.root()));
    if (!renderer->init(error)) return false;
    gl->bind();
    renderer->render(*rt.scene(), {0, 0, request.width, request.height});
    out = gl->read();
    shot = true;
    return false;
  };
  std::ostringstream timeline, errors;
  ScenarioResult r = runScenario(request.scenario, opt, timeline, errors);
  renderer.reset();  // its objects go while the context is still current
  if (r.invalid) {
    error = errors.str();
    while (!error.empty() && error.back() == '\n') error.pop_back();
    if (error.empty()) error = request.scenario.string() + ": error: invalid scenario";
    return false;
  }
  // An error from the renderer's setup is kept; this text is only for a run that gave no reason.
  if (!shot && error.empty()) error = "the run ended before " + std::to_string(request.at) + " s";
  return shot;
}

}  // namespace dread::view
