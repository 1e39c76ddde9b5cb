#pragma once
// The content folder: the build manifest (scene names in build order), the
// assets, and the project-wide settings. Scene names only ever index the
// manifest; a scene file path is made from a manifest entry, never from a name
// that arrives at run time.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/assets.hpp"
#include "host/core/yaml.hpp"
#include "host/files/diagnostic.hpp"

namespace dread {


class Content {
 public:
  // Reads build.yaml and assets.yaml of `root`. Errors go to `diags`.
  bool load(const std::filesystem::path& root, Diagnostics& diags);
  const std::filesystem::path& root() const { return root_; }
  const std::vector<std::string>& scenes() const { return scenes_; }
  std::optional<int> indexOf(std::string_view sceneName) const;
  std::filesystem::path sceneFile(int buildIndex) const;
  Assets& assets() { return assets_; }
  const Assets& assets() const { return assets_; }
  bool queriesHitTriggers = true;  // project setting: do trigger volumes stop rays
  // Project setting: the maker's web site, base of the consent dialog's links.
  std::string makerSite = "https://example.com";

 private:
  std::filesystem::path root_;
  std::vector<std::string> scenes_;
  Assets assets_;
};

bool validSceneName(std::string_view name);
bool validSiteAddress(std::string_view address);  // an https base address

}  // namespace dread

#include <functional>

namespace dread {

// Readers of the sections of assets.yaml, one per asset kind ("clips", "textures"...).
using AssetSectionReader = std::function<void(Content&, const yaml::Node& section, const std::string& file, Diagnostics&)>;
// Sections are read in ascending `order` (then file order), so that a section
// may name assets of a section with a lower order wherever it stands in the file.
void registerAssetSection(std::string name, AssetSectionReader reader, int order = 0);

// Diagnostic at a YAML node of `file`.
Diagnostic diagAt(const std::string& file, const yaml::Mark& mark, std::string message);

}  // namespace dread
