#pragma once
// What `dread check` knows of a scene file beyond loading it: scene names in its
// fields and listener arguments against the build manifest, animation events
// that nothing on the animator's object receives, and tags that a class looks
// for while no object of the scene bears them.
#include <filesystem>
#include <vector>

#include "host/files/content.hpp"

namespace dread {

// For a scene that loaded without errors. `manifest`: the content has a build
// manifest to look scene names up in.
void checkSceneUses(const std::filesystem::path& file, const yaml::Node& root, const Content& content, bool manifest,
                    Diagnostics& errors, Diagnostics& warnings);

// Scene files of a content folder that its build manifest does not list.
void checkUnlisted(const Content& content, const std::vector<std::filesystem::path>& sceneFiles, Diagnostics& warnings);

}  // namespace dread
