#pragma once
// What `dread check` says of a content folder's clips beyond reading their
// files (Content::load does that): a stereo clip on a positional AudioSource
// (stereo is never placed in the world: positional sounds are mono), and a clip
// that no scene names (a warning). Both at the clip's entry in assets.yaml.
#include <filesystem>
#include <vector>

#include "host/files/content.hpp"

namespace dread {

void checkClipUses(const Content& content, const std::vector<std::filesystem::path>& sceneFiles, Diagnostics& errors,
                   Diagnostics& warnings);

}  // namespace dread
