#pragma once
// What `dread check` says of a content folder's clips beyond reading their
// files (Content::load does that): a stereo clip on a positional AudioSource
// (stereo is never placed in the world: positional sounds are mono), and a clip
// that no scene names (a warning). Both at the clip's entry in assets.yaml.
#include <map>
#include <set>
#include <string>

#include "host/core/yaml.hpp"
#include "host/files/content.hpp"

namespace dread {

// What the scenes of a folder say of clips, gathered from each scene's tree as
// the check reads it (a file is read once).
class ClipUses {
 public:
  void add(const yaml::Node& scene, const std::string& file);

 private:
  friend void checkClipUses(const Content& content, const ClipUses& uses, Diagnostics& errors, Diagnostics& warnings);
  std::set<std::string> named_;                    // every word a scene's components hold
  std::map<std::string, std::string> positional_;  // clip -> "FILE:LINE" of a positional AudioSource
};

void checkClipUses(const Content& content, const ClipUses& uses, Diagnostics& errors, Diagnostics& warnings);

}  // namespace dread
