#pragma once
// Scene files: YAML written by hand (JSON works too). See host/README.md for the format.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "host/files/content.hpp"
#include "host/core/scene.hpp"

namespace dread {

// Reads and checks a whole scene. Returns null, with every error of the file in
// `diags`, when anything is wrong: nothing is half-loaded. The scene is not live.
std::unique_ptr<Scene> loadSceneFile(const std::filesystem::path& file, const std::string& name, int buildIndex,
                                     const Content& content, Diagnostics& diags);
// The same for a scene file read already (its reader's errors reported): `file` names it in messages.
std::unique_ptr<Scene> loadSceneTree(const yaml::Node& root, const std::string& file, const std::string& name, int buildIndex,
                                     const Content& content, Diagnostics& diags);
// The same for a scene given as text (tests, tools); `file` names it in messages.
std::unique_ptr<Scene> loadSceneText(std::string_view text, const std::string& file, const std::string& name,
                                     int buildIndex, const Content& content, Diagnostics& diags);

}  // namespace dread
