#pragma once
// Pictures of a playtest: the scenario plays headless to a time and that
// frame is rendered offscreen, the same picture on every run.
#include <filesystem>
#include <iosfwd>
#include <string>

#include "view/headless.hpp"

namespace dread::view {

struct ShotRequest {
  std::filesystem::path scenario;
  double at = 0.0;  // unscaled seconds: the first frame at or after it is drawn
  int width = 1280, height = 720;
};

// False with a reason: an invalid scenario, no OpenGL, or a run that ended before `at`.
bool shootScenario(const ShotRequest& request, Picture& out, std::string& error);

// The folders fonts are looked up in for a content folder: its own, then the game's.
std::vector<std::filesystem::path> fontFolders(const std::filesystem::path& contentRoot);

}  // namespace dread::view
